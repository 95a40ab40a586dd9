#pragma once

#include "common/ui/social_share/social_share_base.h"
#include "common/ui/social_share/social_share_sdk.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// A picture as WeChat takes it: bytes named with a suffix.
struct WeChatImage {
    QByteArray bytes;
    QString suffix = QStringLiteral(".jpeg");
};

// Sharing to WeChat chats and Moments.
class SocialShareWechat : public SocialShareBase {
    Q_OBJECT
public:
    explicit SocialShareWechat(QObject* parent = nullptr) : SocialShareBase(SocialShareApp::weChat, parent) {}

    // On Android and iOS registers the application once (overlapping calls join the registration
    // under way) and subscribes to WeChat's responses; gives whether it is registered.
    QCoro::Task<bool> init() override;
    // Asks the SDK (false before the SDK is set up) and keeps the answer.
    QCoro::Task<bool> isInstalled() override;

    // To Moments for weChatMoments, to a chat otherwise; the SDK's answer, false without one.
    QCoro::Task<bool> shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) override;
    QCoro::Task<bool> shareImage(SocialShareImage image, ShareMethodEnum method) override;

    // The picture's bytes as a WeChat picture; none without bytes. Width and height are passed on
    // but shrink nothing (no maximum size is given).
    static QCoro::Task<std::optional<WeChatImage>> getWeChatImage(QVariant source, std::optional<int> width = std::nullopt,
                                                                  std::optional<int> height = std::nullopt);

    // A response from WeChat: a request to show a message or a launch from WeChat hands its extra
    // message on.
    void wechatResponse(const SdkResponse& response);

    bool isRegistered() const { return _registered; }
    bool installed() const { return _installed; }
    const QString& wechatExtinfo() const { return _wechatExtinfo; }

Q_SIGNALS:
    void registrationEnded();

private:
    // Keeps a non-empty extra message and passes it to the route gate when it names one of the
    // application's routes.
    void setWechatExtinfo(const std::optional<QString>& text);
    static int sceneOf(ShareMethodEnum method);

    bool _hasSdk = false;
    bool _registered = false;
    bool _registering = false;
    QString _wechatExtinfo;
    bool _installed = false;
};
