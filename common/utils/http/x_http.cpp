#include "common/utils/http/x_http.h"

#include "common/utils/toast/toast_utils.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/error_interceptor.h"
#include "common/utils/http/persistent_cookie_jar.h"
#include "common/utils/http/retry_step.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/platform_import/device_id_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/user_profile/user_profile_base.h"

#include "build_settings.h"

#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr int connectTimeoutMs = 5000;

struct ClientState {
    QPointer<QNetworkAccessManager> client;
    std::vector<std::unique_ptr<XHttpInterceptor>> interceptors;
    std::shared_ptr<UserProfileBase> profile;
    QString deviceToken;
    QString appVersion;
    // Fixed for the run; read once when the client is made.
    QString operatingSystem;
    QString operatingSystemVersion;
};

ClientState& state() {
    static ClientState s;
    return s;
}

QByteArray wireMethod(XHttpMethod method) {
    // Methods are case-sensitive on the wire; servers only know the upper-case forms.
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
    if (value.is_string()) {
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

// The transport failure for a reply that ended without a usable HTTP status.
HttpFailure failureOf(QNetworkReply::NetworkError error, const QString& errorText, const QUrl& url,
                      bool connectTimedOut) {
    HttpFailure failure;
    auto connectionError = [&](const QString& phrase) {
        failure.kind = HttpFailureKind::connectionError;
        failure.message = phrase;
        failure.socketError = errorText;
    };
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        connectionError(QStringLiteral("Connection refused"));
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        connectionError(QStringLiteral("Connection closed before full response was received"));
        break;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        connectionError(QStringLiteral("Failed host lookup: '") + url.host() + QStringLiteral("'"));
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        connectionError(QStringLiteral("No route to host"));
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        failure.kind = HttpFailureKind::connectionTimeout;
        failure.message = QStringLiteral("Connection timed out");
        failure.socketError = errorText;
        break;
    case QNetworkReply::OperationCanceledError:
        if (connectTimedOut) {
            failure.kind = HttpFailureKind::connectionTimeout;
            failure.message = QStringLiteral("Connection timed out after %1 ms").arg(connectTimeoutMs);
        } else {
            failure.kind = HttpFailureKind::cancel;
            failure.message = QStringLiteral("Request cancelled");
        }
        break;
    case QNetworkReply::SslHandshakeFailedError:
        failure.kind = HttpFailureKind::badCertificate;
        failure.message = QStringLiteral("Bad certificate: ") + errorText;
        break;
    default:
        failure.kind = HttpFailureKind::unknown;
        failure.message = errorText;
        break;
    }
    return failure;
}

bool isNetworkLayerError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QCoro::Task<void> loadAppVersion() {
    const PackageInfo info = co_await PackageInfoUtil::getPackageInfo();
    state().appVersion = info.version;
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

// ---- client and slots ----

QNetworkAccessManager* XHttp::httpClient() {
    ClientState& s = state();
    if (!s.client) {
        s.client = new QNetworkAccessManager();
        s.client->setAutoDeleteReplies(false);
        s.client->setTransferTimeout(0);
        s.operatingSystem = PlatformUtil::operatingSystem();
        s.operatingSystemVersion = PlatformUtil::operatingSystemVersion();
        s.interceptors.clear();
        s.interceptors.push_back(std::make_unique<RequestInterceptor>());
        s.interceptors.push_back(std::make_unique<ResponseInterceptor>());
        s.interceptors.push_back(std::make_unique<ErrorInterceptor>());
    }
    return s.client;
}

void XHttp::init() {
    QNetworkAccessManager* client = httpClient();
    startGuarded(loadAppVersion(), QStringLiteral("XHttp.init"));
    client->setCookieJar(new PersistentCookieJar(PersistentCookieJar::defaultFolder()));
}

void XHttp::reset() {
    ClientState& s = state();
    delete s.client.data();
    s = ClientState();
}

void XHttp::setUserProfile(std::shared_ptr<UserProfileBase> profile) {
    state().profile = std::move(profile);
}

std::shared_ptr<UserProfileBase> XHttp::userProfile() {
    return state().profile;
}

void XHttp::setDeviceToken(const QString& token) {
    state().deviceToken = token;
}

QString XHttp::deviceToken() {
    return state().deviceToken;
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

QCoro::Task<FormData> XHttp::makeFormData(QList<QPair<QString, QVariant>> fields, int imageWidth) {
    FormData form;
    for (const auto& [name, value] : fields) {
        if (value.metaType() == QMetaType::fromType<SelectedFile>()) {
            // A file without bytes has no part to send.
            if (auto part = co_await SelectedFileExtension::getMultipartFileAsnyc(value.value<SelectedFile>(), imageWidth)) {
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
                                                   nlohmann::ordered_json* query) {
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
        textToSign = withoutCrLf(QString::fromStdString((*map)->dump()));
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
    _addHeaders(request, sign);
    co_return request;
}

void XHttp::_addHeaders(XHttpRequest& request, const QString& sign) {
    auto add = [&request](const char* name, const QString& value) {
        request.headers.append({QByteArray(name), value.toUtf8()});
    };
    if (const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
        add("app", vars->appKey);
    }
    httpClient();
    add("os", state().operatingSystem);
    add("osver", state().operatingSystemVersion);
    if (!state().appVersion.isEmpty()) {
        add("appver", state().appVersion);
    }
    if (!request.form && request.method != "GET" && request.method != "HEAD") {
        add("Content-Type", QStringLiteral("application/json;charset=utf-8"));
    }
    add("locale", PlatformUtil::platformLocaleName());
    // Identity goes only to the API server itself, never to another host named by a full address.
    if (isApiOrigin(request.url)) {
        add("sign", sign);
        const auto& profile = state().profile;
        if (profile && profile->getIsLogined()) {
            add("token", profile->getToken());
            add("uid", QString::number(profile->getUserId()));
        }
    }
}

// ---- sending ----

QCoro::Task<std::variant<XHttpResponse, HttpFailure>> XHttp::_send(const XHttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    QNetworkAccessManager* client = httpClient();
    QNetworkReply* reply = nullptr;
    if (request.form) {
        QHttpMultiPart* multiPart = request.form->toMultiPart(nullptr);
        reply = client->sendCustomRequest(networkRequest, request.method, multiPart);
        multiPart->setParent(reply);
    } else if (request.body.isEmpty()) {
        reply = client->sendCustomRequest(networkRequest, request.method);
    } else {
        reply = client->sendCustomRequest(networkRequest, request.method, request.body);
    }
    QPointer<QNetworkReply> guard(reply);

    // Qt has no connection time-out of its own: time the phase from starting to connect until the
    // request went out.
    auto connectTimedOut = std::make_shared<bool>(false);
    ClockTimer* connectTimer = Clock::instance().createTimer(reply);
    connectTimer->setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, connectTimer,
                     [connectTimer] { connectTimer->start(connectTimeoutMs); });
    QObject::connect(reply, &QNetworkReply::requestSent, connectTimer, [connectTimer] { connectTimer->stop(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, connectTimer, [connectTimer](qint64 sent, qint64) {
        if (sent > 0) {
            connectTimer->stop();
        }
    });
    QObject::connect(connectTimer, &ClockTimer::timeout, reply, [reply, client, connectTimedOut] {
        *connectTimedOut = true;
        reply->abort();
        // The half-open connection would otherwise be handed to the retry, which then never connects.
        client->clearConnectionCache();
    });

    co_await reply;
    if (!guard) {
        co_return HttpFailure{HttpFailureKind::cancel, QStringLiteral("Request cancelled"), {}, {}, {}, {}};
    }
    connectTimer->stop();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isNetworkLayerError(error) || !status.isValid()) {
        co_return failureOf(error, reply->errorString(), request.url, *connectTimedOut);
    }
    const int statusCode = status.toInt();
    const QString statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (statusCode < 200 || statusCode > 299) {
        HttpFailure failure;
        failure.kind = HttpFailureKind::badResponse;
        failure.message = QStringLiteral("HTTP status error %1 %2").arg(statusCode).arg(statusText);
        failure.statusCode = statusCode;
        failure.statusText = statusText;
        co_return failure;
    }
    co_return XHttpResponse{statusCode, statusText, reply->readAll()};
}

QCoro::Task<XHttp::Exchange> XHttp::_exchange(QString path, XHttpMethod method, nlohmann::ordered_json* query,
                                              RequestData data, bool showError) {
    std::optional<XHttpRequest> request;
    QString signError;
    try {
        request = co_await _makeMd5SignAsync(method, path, data, query);
    } catch (const std::exception& error) {
        signError = QString::fromUtf8(error.what());
    }
    if (!request) {
        co_return Exchange{std::nullopt, ApiErrorCode::otherError(), _logOtherError(path, signError)};
    }

    auto& interceptors = state().interceptors;
    for (int retry = 0;; ++retry) {
        for (auto& interceptor : interceptors) {
            interceptor->onRequest(*request);
        }
        std::variant<XHttpResponse, HttpFailure> outcome = co_await _send(*request);

        if (auto* response = std::get_if<XHttpResponse>(&outcome)) {
            for (auto& interceptor : interceptors) {
                interceptor->onResponse(*response);
            }
            if (response->statusCode != 200 || response->body.isEmpty()) {
                co_return Exchange{std::nullopt, ApiErrorCode::httpStatus(),
                                   QStringLiteral("HTTP Status Code ") + QString::number(response->statusCode)};
            }
            const auto envelope = nlohmann::ordered_json::parse(response->body.constBegin(), response->body.constEnd(),
                                                                nullptr, false);
            if (envelope.is_discarded()) {
                co_return Exchange{std::nullopt, ApiErrorCode::otherError(),
                                   _logOtherError(path, QStringLiteral("FormatException: the answer is not JSON"))};
            }
            if (envelope.is_null()) {
                co_return Exchange{std::nullopt, ApiErrorCode::httpStatus(),
                                   QStringLiteral("HTTP Status Code ") + QString::number(response->statusCode)};
            }
            co_return Exchange{envelope, {}, {}};
        }

        HttpFailure failure = std::get<HttpFailure>(std::move(outcome));
        for (auto& interceptor : interceptors) {
            failure = co_await interceptor->onError(std::move(failure));
        }
        if (retry < RetryStep::maxRetries && RetryStep::shouldRetry(failure)) {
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
        if (failure.kind == HttpFailureKind::connectionError && !failure.message.isEmpty() && showError) {
            ToastUtils::error(failure.message);
        }
        co_return Exchange{std::nullopt, ApiErrorCode::transportFailure(), text};
    }
}

QString XHttp::_logOtherError(const QString& path, const QString& error) {
    Log::d(path + QStringLiteral(", ") + error);
    Log::e(error);
    return error;
}

void XHttp::_report(const QString& path, const ApiResponseBase& result, bool showError) {
    if (result.status()) {
        eventBus().fireMessage<QString>(XEvent::httpSuccess, path);
        return;
    }
    if (showError) {
        ToastUtils::error(result.errorMessage());
        eventBus().fireMessage<QString>(XEvent::httpErrorCode, result.code());
    }
}

bool XHttp::_showLoadingByDefault(std::optional<bool> showLoading) {
    if (showLoading) {
        return *showLoading;
    }
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    return vars != nullptr && vars->appLifeStage() > AppLifeStage::showSplash;
}

XHttp::LoadingScope::LoadingScope(bool show) : _shown(show && LoadingIndicator::current() != nullptr) {
    if (_shown) {
        LoadingIndicator::current()->showLoading();
    }
}

XHttp::LoadingScope::~LoadingScope() {
    if (_shown && LoadingIndicator::current() != nullptr) {
        LoadingIndicator::current()->hideLoading();
    }
}
