#include "common/utils/http/x_http.h"

#include "common/utils/http/error_interceptor.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/json_exact_number.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/device_token.h"
#include "common/utils/http/persistent_cookie_jar.h"
#include "common/utils/http/retry_step.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/platform_import/device_id_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/user_profile/user_profile_base.h"

#include "build_settings.h"

#include <QCryptographicHash>

#include <stdexcept>
#include <string_view>

namespace {

QByteArray wireMethod(XHttpMethod method) {
    // Departure: the upper-case method text, not the lower-case name: methods are case-sensitive on the wire,
    // and a server refuses a "get" it does not know.
    return xHttpMethodName(method).toUpper().toLatin1();
}

QString deviceType() {
    if (PlatformUtil::isIOS()) {
        return QStringLiteral("0");
    }
    if (PlatformUtil::isAndroid()) {
        return QStringLiteral("1");
    }
    if (PlatformUtil::isWindows()) {
        return QStringLiteral("2");
    }
    return QStringLiteral("-1");
}

QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString withoutCrLf(QString text) {
    return text.remove(QStringLiteral("\r\n"));
}

// A query value as text: texts as they are, other values by their text form.
QString queryText(const nlohmann::ordered_json& value) {
    if (value.is_string() && !exactNumberText(value)) {
        return QString::fromStdString(value.get<std::string>());
    }
    return serializer_detail::textOf(value);
}

// The query of the address, encoded once: every byte but the unreserved ones is escaped, so "+",
// "&", "=" and blanks in a value reach the server as themselves.
QByteArray encodedQuery(const nlohmann::ordered_json& query) {
    QByteArray out;
    for (const auto& [key, value] : query.items()) {
        if (value.is_null()) {
            continue;
        }
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QUrl::toPercentEncoding(QString::fromStdString(key));
        out += '=';
        out += QUrl::toPercentEncoding(queryText(value));
    }
    return out;
}

int effectivePort(const QUrl& url) {
    return url.port(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// Whether `url` goes to the scheme, host and port of the API server.
bool isApiOrigin(const QUrl& url) {
    const QUrl api(AppEnv::instance().apiBaseUrl());
    return api.isValid() && !api.host().isEmpty() &&
           url.scheme().compare(api.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(api.host(), Qt::CaseInsensitive) == 0 && effectivePort(url) == effectivePort(api);
}

QString originOf(const QUrl& url) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

}  // namespace

QString xHttpMethodName(XHttpMethod method) {
    // "delete" is a keyword, so its constant carries a trailing underscore.
    QString name = enumName(method);
    if (name.endsWith(QLatin1Char('_'))) {
        name.chop(1);
    }
    return name;
}

// ---- client and registered values ----

std::shared_ptr<XHttpClient> XHttp::httpClient() {
    return XHttpClient::current();
}

void XHttp::init() {
    const std::shared_ptr<XHttpClient> client = httpClient();
    // The client with the cookie store stays for the run, whatever is reset after.
    ServiceRegistry::instance().put<XHttpClient>(client, /*permanent=*/true);
    client->init(PersistentCookieJar::defaultFolder());
}

std::shared_ptr<UserProfileBase> XHttp::userProfile() {
    return ServiceRegistry::instance().findShared<UserProfileBase>();
}

QString XHttp::deviceToken() {
    const DeviceToken* token = ServiceRegistry::instance().find<DeviceToken>();
    return token != nullptr ? token->text() : QString();
}

// ---- common request fields ----

void XHttp::appendRequestData(nlohmann::ordered_json& target, const QString& name, const QString& value) {
    target[name.toStdString()] = value.toStdString();
}

void XHttp::appendRequestData(FormData& target, const QString& name, const QString& value) {
    target.addField(name, value);
}

namespace {
template <typename Target>
QCoro::Task<void> appendCommonFields(Target& target) {
    const QString timestamp = QString::number(Clock::instance().now().toSecsSinceEpoch());
    const QString deviceSequence = co_await DeviceIdUtil::getDeviceIdAsync();
    XHttp::appendRequestData(target, QStringLiteral("timestamp"), timestamp);
    XHttp::appendRequestData(target, QStringLiteral("deviceSequence"), deviceSequence);
    const QString token = XHttp::deviceToken();
    if (!token.isEmpty()) {
        XHttp::appendRequestData(target, QStringLiteral("deviceToken"), token);
    }
    XHttp::appendRequestData(target, QStringLiteral("deviceType"), deviceType());
}
}  // namespace

QCoro::Task<void> XHttp::appendRequestsAsync(nlohmann::ordered_json& target) {
    if (!target.is_object() && !target.is_null()) {
        co_return;
    }
    co_await appendCommonFields(target);
}

QCoro::Task<void> XHttp::appendRequestsAsync(FormData& target) {
    co_await appendCommonFields(target);
}

QCoro::Task<FormData> XHttp::makeFormData(QList<QPair<QString, QVariant>> fields,
                                         std::optional<int> imageWidth) {
    FormData form;
    for (const auto& [name, value] : fields) {
        if (value.metaType() == QMetaType::fromType<SelectedFile>()) {
            // A file without bytes has no part to send.
            // Width only: a tall photo keeps its full width (3024x4032 goes out 1200x1600).
            if (auto part = co_await SelectedFileExtension::getMultipartFileAsnyc(value.value<SelectedFile>(), imageWidth,
                                                                                std::nullopt)) {
                form.addFile(name, std::move(*part));
            }
        } else if (value.metaType() == QMetaType::fromType<UploadFilePart>()) {
            form.addFile(name, value.value<UploadFilePart>());
        } else if (value.typeId() == QMetaType::QByteArray) {
            form.addFile(name, UploadFilePart{name, value.toByteArray(), QString()});
        } else {
            form.addField(name, variantText(value));
        }
    }
    co_return form;
}

// ---- signing ----

QString XHttp::_calcSign(const QString& address, const QString& text) {
    const QString inner = md5Hex((address + withoutCrLf(text)).toUtf8());
    return md5Hex((QStringLiteral(QB_SIGN_APP_KEY) + inner + QStringLiteral(QB_SIGN_SECRET)).toUtf8());
}

QCoro::Task<XHttpRequest> XHttp::_makeMd5SignAsync(XHttpMethod method, QString path, RequestData requestData,
                                                   nlohmann::ordered_json* query, QString token, qint64 userId) {
    XHttpRequest request;
    request.path = path;
    request.method = wireMethod(method);
    QString textToSign;
    if (method == XHttpMethod::get) {
        if (query != nullptr) {
            co_await appendRequestsAsync(*query);
        }
    } else if (auto* map = std::get_if<nlohmann::ordered_json*>(&requestData)) {
        co_await appendRequestsAsync(**map);
        const std::string body = dumpJson(**map, nlohmann::ordered_json::error_handler_t::strict);
        textToSign = withoutCrLf(QString::fromStdString(body));
        request.body = textToSign.toUtf8();
    } else if (auto* form = std::get_if<FormData*>(&requestData)) {
        co_await appendRequestsAsync(**form);
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        for (const FormData::Field& field : (*form)->fields()) {
            if (!field.isFile()) {
                fields[field.name.toStdString()] = field.value.toStdString();
            }
        }
        textToSign = QString::fromStdString(fields.dump());
        request.form = **form;
    }

    // The address is built and encoded once; the very bytes signed here are the bytes sent.
    QUrl url(AppEnv::instance().expandApiUrl(path));
    if (query != nullptr) {
        url.setQuery(QString::fromLatin1(encodedQuery(*query)));
    }
    if (!url.isValid() || !AppEnv::isAllowedServerRoot(originOf(url))) {
        throw std::invalid_argument("refused address (https, or plain http to a loopback host only): " +
                                    originOf(url).toStdString());
    }
    request.url = url;
    const QString sign = _calcSign(QString::fromUtf8(url.toEncoded()), textToSign);
    _addHeaders(request, sign, token, userId);
    co_return request;
}

void XHttp::_addHeaders(XHttpRequest& request, const QString& sign, const QString& token, qint64 userId) {
    auto add = [&request](const char* name, const QString& value) {
        request.headers.append({QByteArray(name), value.toUtf8()});
    };
    if (const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
        add("app", vars->appKey);
    }
    const std::shared_ptr<XHttpClient> client = httpClient();
    add("os", client->operatingSystem());
    add("osver", client->operatingSystemVersion());
    if (!client->appVersion().isEmpty()) {
        add("appver", client->appVersion());
    }
    if (!request.form && request.method != "GET" && request.method != "HEAD") {
        add("Content-Type", QStringLiteral("application/json;charset=utf-8"));
    }
    add("locale", PlatformUtil::platformLocaleName());
    // Identity goes only to the API server itself, never to another host named by a full address.
    if (isApiOrigin(request.url)) {
        add("sign", sign);
        if (!token.isEmpty()) {
            add("token", token);
            add("uid", QString::number(userId));
        }
    }
}

// ---- sending ----

XHttpCall XHttp::_startCall(XHttpClient& client, const QString& path, const XHttpOptions& options) {
    XHttpCall call;
    call.path = path;
    call.showLoading = options.showLoading;
    if (const auto profile = userProfile(); profile && profile->getIsLogined()) {
        call.token = profile->getToken();
        call.userId = profile->getUserId();
    }
    for (const auto& interceptor : client.interceptors()) {
        interceptor->onCallStarted(call);
    }
    return call;
}

void XHttp::_finishCall(XHttpClient& client, XHttpCall& call, const ApiResponseBase& result) {
    for (const auto& interceptor : client.interceptors()) {
        interceptor->onCallFinished(call, result);
    }
    if (call.end != XHttpCallEnd::envelope) {
        return;
    }
    if (result.status()) {
        eventBus().fireMessage<XEvent::httpSuccess>(call.path);
        return;
    }
    // Departure: posted for every failed envelope, quiet calls too, not only with `showError`: an expired sign-in
    // met by a background call alone would keep a dead session running, every later call refused.
    eventBus().fireMessage<XEvent::httpErrorCode>(HttpErrorCode{result.code(), result.message(), call.token});
}

namespace {

// The words a screen that started the call may show for a failed connection: what the network layer
// was classified with (offline, unavailable), or that the connection or its answer timed out. A
// timeout is what a call meets while the network is cut (the link is down and the connect attempt
// runs out): with no words for it, a rename or recall started then failed with nothing said.
QString connectionNoticeOf(const HttpFailure& failure) {
    switch (failure.kind) {
    case HttpFailureKind::connectionError:
        return failure.message;
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
        return ErrorInterceptor::noteOf(failure.kind);
    default:
        return QString();
    }
}

}  // namespace

QCoro::Task<XHttp::Exchange> XHttp::_exchange(XHttpClient& client, XHttpCall& call, XHttpMethod method,
                                              nlohmann::ordered_json* query, RequestData data, XHttpOptions options) {
    const QString path = call.path;
    std::optional<XHttpRequest> request;
    QString signError;
    try {
        request = co_await _makeMd5SignAsync(method, path, data, query, call.token, call.userId);
    } catch (const std::exception& error) {
        signError = QString::fromUtf8(error.what());
    }
    if (!request) {
        call.end = XHttpCallEnd::otherError;
        co_return Exchange{std::nullopt, ApiErrorCode::otherError(), _logOtherError(path, signError), {}};
    }
    request->receiveTimeoutMs = options.receiveTimeoutMs;
    request->resendSafe = options.resendSafe;
    // The limit is the whole call's: a retry waits only for what is left of it.
    if (options.receiveTimeoutMs > 0) {
        request->answerByMs = Clock::instance().elapsedMs() + options.receiveTimeoutMs;
    }

    const auto& interceptors = client.interceptors();
    for (int retry = 0;; ++retry) {
        for (const auto& interceptor : interceptors) {
            interceptor->onRequest(*request);
        }
        std::variant<XHttpResponse, HttpFailure> outcome = co_await client.send(*request);

        if (auto* response = std::get_if<XHttpResponse>(&outcome)) {
            for (const auto& interceptor : interceptors) {
                interceptor->onResponse(*response);
            }
            const QString statusFailure = QStringLiteral("HTTP Status Code ") + QString::number(response->statusCode);
            if (response->statusCode != 200 || response->body.isEmpty()) {
                call.end = XHttpCallEnd::httpStatus;
                co_return Exchange{std::nullopt, ApiErrorCode::httpStatus(), statusFailure, {}};
            }
            const std::string_view body(response->body.constData(), std::size_t(response->body.size()));
            // Refused before parsing, as the envelope reader would refuse it after.
            if (!jsonDepthWithin(body)) {
                call.end = XHttpCallEnd::otherError;
                co_return Exchange{std::nullopt, ApiErrorCode::otherError(),
                                   _logOtherError(path, ApiResponseBase::tooDeepMessage()), {}};
            }
            auto envelope = parseJsonExact(body);
            if (envelope.is_discarded()) {
                call.end = XHttpCallEnd::otherError;
                co_return Exchange{std::nullopt, ApiErrorCode::otherError(),
                                   _logOtherError(path, QStringLiteral("FormatException: the answer is not JSON")), {}};
            }
            if (envelope.is_null()) {
                call.end = XHttpCallEnd::httpStatus;
                co_return Exchange{std::nullopt, ApiErrorCode::httpStatus(), statusFailure, {}};
            }
            call.end = XHttpCallEnd::envelope;
            co_return Exchange{std::move(envelope), {}, {}, {}};
        }

        HttpFailure failure = std::get<HttpFailure>(std::move(outcome));
        for (const auto& interceptor : interceptors) {
            failure = co_await interceptor->onError(std::move(failure));
        }
        const bool timeLeft = request->answerByMs <= 0 ||
                              Clock::instance().elapsedMs() + RetryStep::delayMs(retry + 1) < request->answerByMs;
        if (retry < RetryStep::maxRetries && timeLeft && RetryStep::shouldRetry(request->method, failure, request->resendSafe)) {
            Log::d(QStringLiteral("[%1] retry %2 in %3 ms after: %4")
                       .arg(path)
                       .arg(retry + 1)
                       .arg(RetryStep::delayMs(retry + 1))
                       .arg(failure.toString()));
            co_await Clock::delay(RetryStep::delayMs(retry + 1));
            continue;
        }

        const QString text = failure.toString();
        Log::d(path + QStringLiteral(", ") + text);
        Log::e(text);
        call.end = XHttpCallEnd::transportFailure;
        QString notice = connectionNoticeOf(failure);
        call.failure = std::move(failure);
        co_return Exchange{std::nullopt, ApiErrorCode::transportFailure(), text, std::move(notice)};
    }
}

QString XHttp::_logOtherError(const QString& path, const QString& error) {
    Log::d(path + QStringLiteral(", ") + error);
    Log::e(error);
    return error;
}
