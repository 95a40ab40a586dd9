#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/data_model/immutable_list.h"
#include "common/utils/http/api_response.h"
#include "common/utils/http/form_data.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/http/x_http_client.h"
#include "common/utils/http/x_http_interceptor.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

class UserProfileBase;

enum class XHttpMethod { get, post, put, delete_, patch, head };
QB_ENUM_NAMES(XHttpMethod, get, post, put, delete_, patch, head)

// The method's name in lower case ("get", "post", ...).
QString xHttpMethodName(XHttpMethod method);

// The named flags of a call. A call shows the loading overlay only when the screen that started it
// asks (`showLoading`), and never shows its failure: the caller that started it does (ErrorReport).
// Departure: the client itself shows no failure (no `showError`), not an error toast of its own: beside the
// screen's it would tell the user every failure twice.
struct XHttpOptions {
    // Departure: off unless the screen asks, not on by default: every background call (pings, receipts, reloads)
    // would put a modal overlay over the window the user is working in.
    bool showLoading = false;
    // How long to wait for the answer once the request went out; 0 waits for ever.
    // Departure: ordinary calls give up after 60 s, not never: an answer that never comes would hold the call, its
    // overlay and the screen that waits for it for ever.
    int receiveTimeoutMs = XHttpRequest::defaultReceiveTimeoutMs;
    // Only for a call the server takes twice as once (see XHttpRequest::resendSafe).
    bool resendSafe = false;
};

// The one gateway to the server's JSON API. Every call adds the common request fields, signs the
// request, sends it and unpacks the envelope into an ApiResponse. No call throws: a failure is a
// response with status false and a local code ("-101", "-1000", "-2000") or the server's own code.
//
// The calls run on the client registered in the ServiceRegistry (XHttpClient). What they read from
// the registry: the signed-in user (UserProfileBase; token and uid go only to the API server), the
// push device token (DeviceToken), the loading overlay (LoadingIndicator), the connectivity service
// (NetworkConnectivity). Every failed envelope is posted on the event bus (`httpErrorCode`), where the
// owner of the sign-in hears of an expired one.
//
// A query map or body passed by reference is changed in place (the common fields are added) and must
// live until the call completes.
class XHttp {
public:
    // Called once by the shell before any call: makes the client with its interceptors, installs the
    // persistent cookie store and starts reading the package version for the `appver` header.
    static void init();
    // The registered client, made on first use.
    static std::shared_ptr<XHttpClient> httpClient();

    // The registered signed-in user, or nullptr.
    static std::shared_ptr<UserProfileBase> userProfile();
    // The registered push device token, or the empty text.
    static QString deviceToken();

    template <typename T>
    static QCoro::Task<ApiResponse<T>> get(QString path, nlohmann::ordered_json* query = nullptr,
                                           XHttpOptions options = {}) {
        return _request<T>(std::move(path), XHttpMethod::get, query, options, {}, &bvConvert<T>);
    }

    template <typename T>
    static QCoro::Task<ApiResponse<ImmutableList<T>>> getList(QString path, nlohmann::ordered_json* query = nullptr,
                                                              XHttpOptions options = {}) {
        return _request<ImmutableList<T>>(std::move(path), XHttpMethod::get, query, options, {},
                                          &bvConvert<ImmutableList<T>>);
    }

    // Departure: the body is the call's own copy, not the caller's map changed in place: a call started without
    // awaiting would add the common fields to a map whose owner may be gone.
    template <typename T>
    static QCoro::Task<ApiResponse<T>> post(QString path, nlohmann::ordered_json body, XHttpOptions options = {}) {
        co_return co_await _request<T>(std::move(path), XHttpMethod::post, nullptr, options, RequestData(&body),
                                       &bvConvert<T>);
    }

    // Never shows the loading overlay.
    template <typename T>
    static QCoro::Task<ApiResponse<ImmutableList<T>>> postList(QString path, nlohmann::ordered_json& body) {
        return _request<ImmutableList<T>>(std::move(path), XHttpMethod::post, nullptr,
                                          XHttpOptions{false}, RequestData(&body),
                                          &bvConvert<ImmutableList<T>>);
    }

    template <typename T>
    static QCoro::Task<ApiResponse<T>> postMultiPartForm(QString path, FormData& form, XHttpOptions options = {}) {
        return _request<T>(std::move(path), XHttpMethod::post, nullptr, options, RequestData(&form), &bvConvert<T>);
    }

    // A form made from `fields` in their order: a selected file becomes its upload part (an image
    // shrunk to `imageWidth`; sent as it is without a width), an upload part or a byte array a file
    // part, every other value a text field.
    template <typename T>
    static QCoro::Task<ApiResponse<T>> postMultiPartForm2(QString path, QList<QPair<QString, QVariant>> fields,
                                                          std::optional<int> imageWidth = 1200,
                                                          std::optional<bool> showLoading = std::nullopt) {
        FormData form = co_await makeFormData(std::move(fields), imageWidth);
        co_return co_await postMultiPartForm<T>(std::move(path), form, XHttpOptions{showLoading.value_or(false)});
    }
    static QCoro::Task<FormData> makeFormData(QList<QPair<QString, QVariant>> fields, std::optional<int> imageWidth);

    // Adds the common request fields (timestamp, deviceSequence, deviceToken when filled, deviceType):
    // to a map by key (an existing key keeps its place), to a form as text fields at its end.
    static QCoro::Task<void> appendRequestsAsync(nlohmann::ordered_json& target);
    static QCoro::Task<void> appendRequestsAsync(FormData& target);
    static void appendRequestData(nlohmann::ordered_json& target, const QString& name, const QString& value);
    static void appendRequestData(FormData& target, const QString& name, const QString& value);

private:
    friend struct XHttpTestAccess;

    using RequestData = std::variant<std::monostate, nlohmann::ordered_json*, FormData*>;

    // What the transport part of a call gives: the envelope of a 200 answer with a body, or a
    // failure already logged (with the words of a failed connection, when it has them).
    struct Exchange {
        std::optional<nlohmann::ordered_json> envelope;
        QString code;
        QString message;
        QString connectionNotice;
    };

    template <typename T, typename Convert>
    static QCoro::Task<ApiResponse<T>> _request(QString path, XHttpMethod method, nlohmann::ordered_json* query,
                                                XHttpOptions options, RequestData data, Convert convert) {
        // Held for the whole call: a test or the shell may register another client meanwhile.
        const std::shared_ptr<XHttpClient> client = httpClient();
        XHttpCall call = _startCall(*client, path, options);
        const Exchange exchange = co_await _exchange(*client, call, method, query, data, options);
        ApiResponse<T> result = _readResult<T>(call, exchange, convert);
        _finishCall(*client, call, result);
        co_return result;
    }

    template <typename T, typename Convert>
    static ApiResponse<T> _readResult(XHttpCall& call, const Exchange& exchange, const Convert& convert) {
        if (!exchange.envelope) {
            return ApiResponse<T>::local(exchange.code, exchange.message, exchange.connectionNotice);
        }
        QString readError;
        try {
            return ApiResponse<T>::fromEnvelope(*exchange.envelope, convert);
        } catch (const std::exception& error) {
            readError = QString::fromUtf8(error.what());
        }
        call.end = XHttpCallEnd::otherError;
        return ApiResponse<T>::local(ApiErrorCode::otherError(), _logOtherError(call.path, readError));
    }

    // Runs before the call's first wait: the signed-in user is taken here.
    static XHttpCall _startCall(XHttpClient& client, const QString& path, const XHttpOptions& options);
    // Tells the interceptors how the call ended, then posts a success.
    static void _finishCall(XHttpClient& client, XHttpCall& call, const ApiResponseBase& result);
    static QCoro::Task<Exchange> _exchange(XHttpClient& client, XHttpCall& call, XHttpMethod method,
                                           nlohmann::ordered_json* query, RequestData data, XHttpOptions options);
    // Signs: adds the common fields, builds the address once, and gives the request to send, for the
    // user the call started for.
    static QCoro::Task<XHttpRequest> _makeMd5SignAsync(XHttpMethod method, QString path, RequestData requestData,
                                                       nlohmann::ordered_json* query, QString token, qint64 userId);
    static QString _calcSign(const QString& address, const QString& text);
    static void _addHeaders(XHttpRequest& request, const QString& sign, const QString& token, qint64 userId);
    static QString _logOtherError(const QString& path, const QString& error);
};
