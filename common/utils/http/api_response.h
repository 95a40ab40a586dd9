#pragma once

#include "common/utils/http/api_error_code.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>

// The page block of a paged answer; each number read leniently, 0 when missing or unreadable.
struct ApiResponsePage {
    qint64 pageNum = 0;
    qint64 pageSize = 0;
    qint64 total = 0;
    qint64 pages = 0;

    static ApiResponsePage fromJson(const nlohmann::ordered_json& json);
    bool operator==(const ApiResponsePage&) const = default;
};

// What every answer of the server is unpacked into, whatever its payload type. Immutable.
class ApiResponseBase {
public:
    bool status() const { return _status; }
    const QString& code() const { return _code; }
    const QString& message() const { return _message; }
    // The envelope's `data` as received.
    const nlohmann::ordered_json& rawData() const { return _rawData; }
    const std::optional<ApiResponsePage>& page() const { return _page; }

    bool isSuccess() const { return _status; }
    bool isError() const { return !_status; }
    // "" on success, else "[" code "]: " message.
    QString errorMessage() const;
    // The failure text of an answer nesting deeper than kMaxJsonDepth.
    static QString tooDeepMessage();
    // Whether this failure means an expired sign-in: the given code, or the expired-token message in
    // any letter case.
    bool testErrorCode(const QString& code) const;
    // Whether the client made this answer itself (a local code: nothing readable came back, or nothing
    // was sent) rather than reading the server's envelope.
    bool isLocal() const { return _local; }
    // The words a failed connection was classified with (offline, network unavailable, a connect,
    // send or answer that timed out); empty for every other end. The caller that started the call
    // decides whether to show them.
    const QString& connectionNotice() const { return _connectionNotice; }

protected:
    ApiResponseBase(bool status, QString code, QString message, nlohmann::ordered_json rawData,
                    std::optional<ApiResponsePage> page);
    // Marks an answer the client made itself.
    void markLocal(QString connectionNotice) {
        _local = true;
        _connectionNotice = std::move(connectionNotice);
    }

    // The envelope's fields read leniently: status false, code "-1" and message "" when missing.
    static ApiResponseBase readEnvelope(const nlohmann::ordered_json& envelope);
    // A failure (code "-1000") for an envelope nesting deeper than kMaxJsonDepth, which is not read:
    // copying or converting it would recurse once per level. Nothing for any other envelope.
    static std::optional<ApiResponseBase> refuseTooDeep(const nlohmann::ordered_json& envelope);

private:
    bool _status;
    QString _code;
    QString _message;
    nlohmann::ordered_json _rawData;
    std::optional<ApiResponsePage> _page;
    bool _local = false;
    QString _connectionNotice;
};

template <typename T>
class ApiResponse : public ApiResponseBase {
public:
    using DataType = T;
    using Converter = std::function<std::optional<T>(const nlohmann::ordered_json&)>;

    ApiResponse(bool status, QString code, QString message, std::optional<T> data = std::nullopt,
                nlohmann::ordered_json rawData = nullptr, std::optional<ApiResponsePage> page = std::nullopt)
        : ApiResponseBase(status, std::move(code), std::move(message), std::move(rawData), std::move(page)),
          _data(std::move(data)) {}

    // A call refused before anything was sent.
    static ApiResponse failed() { return local(ApiErrorCode::refused(), QString()); }

    // A failure the client made itself, with a local code.
    static ApiResponse local(QString code, QString message, QString connectionNotice = QString()) {
        ApiResponse response(false, std::move(code), std::move(message));
        response.markLocal(std::move(connectionNotice));
        return response;
    }

    // Reads an envelope; `convert` turns its `data` into T and throws when the value does not fit.
    // An envelope nesting too deep is a failure, without `data`.
    static ApiResponse fromEnvelope(const nlohmann::ordered_json& envelope, const Converter& convert) {
        if (std::optional<ApiResponseBase> refused = refuseTooDeep(envelope)) {
            return ApiResponse(std::move(*refused), std::nullopt);
        }
        ApiResponseBase fields = readEnvelope(envelope);
        std::optional<T> data = convert(fields.rawData());
        return ApiResponse(std::move(fields), std::move(data));
    }

    const std::optional<T>& data() const { return _data; }

private:
    ApiResponse(ApiResponseBase fields, std::optional<T> data) : ApiResponseBase(std::move(fields)), _data(std::move(data)) {}

    std::optional<T> _data;
};
