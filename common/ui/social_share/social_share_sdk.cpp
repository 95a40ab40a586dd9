/*
 * Supplies the SDK the adapters talk to and the registrations they hand it. The SDK is looked up
 * in the ServiceRegistry at each request, with a fallback that reports nothing installed.
 * Registrations are built from the registered settings, and one shared helper checks the id and
 * the host before a universal link is put together, so a bad setting ends as no registration and a
 * logged warning.
 */
#include "common/ui/social_share/social_share_sdk.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QRegularExpression>

namespace {

// The desktop: no social application is installed, nothing can be registered or shared.
class UnavailableShareSdk : public SocialShareSdk {
public:
    QCoro::Task<bool> registerApp(SocialShareApp, SdkRegistration) override { co_return false; }
    QCoro::Task<bool> isInstalled(SocialShareApp) override { co_return false; }
    // None means no answer rather than a refusal; the WeChat adapter turns it into false.
    QCoro::Task<std::optional<bool>> shareWebpage(SocialShareApp, SdkWebpageShare) override { co_return std::nullopt; }
    QCoro::Task<std::optional<bool>> shareImage(SocialShareApp, SdkImageShare) override { co_return std::nullopt; }
    void subscribeResponses(std::function<void(const SdkResponse&)>) override {}
};

// Anchored, so the whole text has to match: ten digits pass "[0-9]{10}", eleven do not.
bool matches(const QString& text, const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Needs at least two labels joined by dots, none starting or ending with a hyphen: "a.b" passes,
// "localhost" and "a-.b" fail. A scheme, port or path fails too, since registration() adds the
// scheme and path itself.
bool validHost(const QString& host) {
    return matches(host, QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+"));
}

// `path` may already contain the id, as for QQ and Weibo; it is used only after the id has passed
// its pattern. `what` serves the log line alone.
std::optional<SdkRegistration> registration(const QString& what, const QString& id, const QString& idPattern,
                                            const QString& host, const QString& path) {
    if (!matches(id, idPattern) || !validHost(host)) {
        Log::w(QStringLiteral("SocialShareSettings: no valid ") + what + QStringLiteral(" settings"));
        return std::nullopt;
    }
    SdkRegistration r;
    r.appId = id;
    r.universalLink = QStringLiteral("https://") + host + path;
    return r;
}

}  // namespace

QString SdkResponse::toString() const {
    // Indexed by the value of Kind, so the names must keep the order of the enumerators, and a new
    // kind needs its name here or the lookup runs past the end.
    static const char* const kinds[] = {"other", "showMessageFromWechat", "launchFromWechat"};
    return QStringLiteral("SdkResponse(") + QString::fromLatin1(kinds[static_cast<int>(kind)]) +
           QStringLiteral(", extMsg: ") + extMsg.value_or(QStringLiteral("null")) + u')';
}

std::shared_ptr<SocialShareSdk> SocialShareSdk::current() {
    // Looked up afresh each time, so an SDK registered later takes over from the fallback. The
    // shared pointer lets a caller hold the SDK across a suspension.
    if (auto registered = ServiceRegistry::instance().findShared<SocialShareSdk>()) {
        return registered;
    }
    static const std::shared_ptr<SocialShareSdk> unavailable = std::make_shared<UnavailableShareSdk>();
    return unavailable;
}

SocialShareSettings SocialShareSettings::current() {
    const auto* settings = ServiceRegistry::instance().find<SocialShareSettings>();
    // Returns a copy; with no settings registered, the default ones give no registrations.
    return settings != nullptr ? *settings : SocialShareSettings{};
}

std::optional<SdkRegistration> SocialShareSettings::wechatRegistration() const {
    return registration(QStringLiteral("WeChat"), wechatAppId, QStringLiteral("wx[0-9a-fA-F]{16}"), universalLinkHost,
                        QStringLiteral("/app/"));
}

std::optional<SdkRegistration> SocialShareSettings::qqRegistration() const {
    // An id of 1234567890 gives a link ending in "/app/qq_conn/1234567890".
    auto r = registration(QStringLiteral("QQ"), qqAppId, QStringLiteral("[0-9]{10}"), universalLinkHost,
                          QStringLiteral("/app/qq_conn/") + qqAppId);
    if (r) {
        r->permissionGranted = true;
    }
    return r;
}

std::optional<SdkRegistration> SocialShareSettings::weiboRegistration() const {
    auto r = registration(QStringLiteral("Weibo"), weiboAppKey, QStringLiteral("[0-9]{10}"), universalLinkHost,
                          QStringLiteral("/app/weibo/") + weiboAppKey);
    if (r) {
        r->scope = QStringLiteral("all");
    }
    return r;
}
