#pragma once

#include "common/utils/http/api_response.h"
#include "common/utils/http/x_http.h"
#include "common/utils/media/selected_file.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// The answer of a call whose data nobody decodes: status, code, message and the data as received.
using RawApiResponse = ApiResponse<nlohmann::ordered_json>;

// What the API classes share when they build their requests.
class ApiCall {
public:
    // The id of the signed-in user; empty when nobody is signed in. A call that names the user sends
    // this id and never one handed in from elsewhere, so a stale or foreign id cannot reach the server.
    static std::optional<qint64> signedInUserId();

    static nlohmann::ordered_json text(const QString& value) { return value.toStdString(); }
    // The value, or JSON null.
    static nlohmann::ordered_json orNull(const std::optional<QString>& value);
    static nlohmann::ordered_json orNull(const std::optional<qint64>& value);
    static nlohmann::ordered_json orNull(const std::optional<double>& value);
    // A JSON array of the ids in their order.
    static nlohmann::ordered_json ids(const QList<qint64>& values);
    // A JSON array of the texts in their order.
    static nlohmann::ordered_json texts(const QList<QString>& values);
    // The one field of an upload form: the picked file under `name`.
    static QList<QPair<QString, QVariant>> fileField(const QString& name, const SelectedFile& file);

    // The 0/1 the server keeps its switches as.
    static int flag(bool on) { return on ? 1 : 0; }

    // An answer made without a request.
    template <typename T>
    static QCoro::Task<ApiResponse<T>> ready(ApiResponse<T> response) {
        co_return response;
    }
    // The answer of a call that names the user while nobody is signed in: nothing is sent.
    template <typename T>
    static QCoro::Task<ApiResponse<T>> refusedSignedOut(const char* call) {
        noteRefused(call);
        return ready(ApiResponse<T>::failed());
    }

    // A GET that keeps its query for the whole call; without a query nothing is added to the
    // address, not even the common fields.
    template <typename T>
    static QCoro::Task<ApiResponse<T>> get(QString path, std::optional<nlohmann::ordered_json> query,
                                           XHttpOptions options = {}) {
        co_return co_await XHttp::get<T>(std::move(path), query ? &*query : nullptr, options);
    }
    template <typename T>
    static QCoro::Task<ApiResponse<ImmutableList<T>>> getList(QString path, std::optional<nlohmann::ordered_json> query,
                                                              XHttpOptions options = {}) {
        co_return co_await XHttp::getList<T>(std::move(path), query ? &*query : nullptr, options);
    }

private:
    static void noteRefused(const char* call);
};
