#pragma once

#include "common/ui/social_share/social_share_types.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the application registers with a social application's SDK.
struct SdkRegistration {
    QString appId;          // WeChat application id, QQ application id or Weibo application key
    QString universalLink;  // https://<host>/app/..., see SocialShareSettings
    QString scope;          // Weibo: "all"
    // QQ: the user has granted the permissions the SDK asks for.
    bool permissionGranted = false;
};

// A web page handed to an SDK.
struct SdkWebpageShare {
    QString url;
    QString title;
    QString description;
    // WeChat and Weibo take the preview's bytes, QQ its web address.
    std::optional<QByteArray> thumbnailBytes = std::nullopt;
    std::optional<QUrl> thumbnailUrl = std::nullopt;
    // WeChat: 0 chat, 1 Moments. QQ: 0 chat, 1 QQ zone.
    int scene = 0;
    bool compressThumbnail = false;
};

// A picture handed to an SDK: its bytes (with the suffix the SDK names them by) or a file address.
struct SdkImageShare {
    std::optional<QByteArray> bytes = std::nullopt;
    QString suffix;
    std::optional<QUrl> fileUrl = std::nullopt;
    QString title;
    QString description;
    QString text;
    int scene = 0;
};

// What WeChat hands the application.
struct SdkResponse {
    enum class Kind { other, showMessageFromWechat, launchFromWechat };
    Kind kind = Kind::other;
    // The extra message of a request from WeChat; null when it has none.
    std::optional<QString> extMsg = std::nullopt;
    QString toString() const;
};

// The sharing SDKs of WeChat, QQ and Weibo behind one seam. They exist only on Android and iOS; the
// desktop's stand-in (the default) has no application installed and registers nothing, and tests
// register a fake in the ServiceRegistry to run the adapters' rules. A failing SDK call throws.
class SocialShareSdk {
public:
    virtual ~SocialShareSdk() = default;

    virtual QCoro::Task<bool> registerApp(SocialShareApp app, SdkRegistration registration) = 0;
    virtual QCoro::Task<bool> isInstalled(SocialShareApp app) = 0;
    // The SDK's answer; none when it gave none.
    virtual QCoro::Task<std::optional<bool>> shareWebpage(SocialShareApp app, SdkWebpageShare share) = 0;
    virtual QCoro::Task<std::optional<bool>> shareImage(SocialShareApp app, SdkImageShare share) = 0;
    // WeChat's responses go to `handler` from now on (one handler; a new one replaces it).
    virtual void subscribeResponses(std::function<void(const SdkResponse&)> handler) = 0;

    // The registered SDK, else the desktop's stand-in.
    static std::shared_ptr<SocialShareSdk> current();
};

// The ids the SDKs know the application by and the host of its universal links. Settings of the
// mobile builds, registered in the ServiceRegistry; empty (nothing registers) by default.
struct SocialShareSettings {
    QString wechatAppId;        // "wx" and 16 hexadecimal digits
    QString qqAppId;            // 10 digits
    QString weiboAppKey;        // 10 digits
    QString universalLinkHost;  // host name of the universal links

    static SocialShareSettings current();

    // The registrations; none when a setting is missing or malformed (an SDK must not be handed a
    // made-up id).
    std::optional<SdkRegistration> wechatRegistration() const;
    std::optional<SdkRegistration> qqRegistration() const;
    std::optional<SdkRegistration> weiboRegistration() const;
};
