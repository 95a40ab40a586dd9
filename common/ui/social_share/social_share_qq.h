#pragma once

#include "common/ui/social_share/social_share_base.h"

// Sharing to QQ chats and the QQ zone.
class SocialShareQQ : public SocialShareBase {
    Q_OBJECT
public:
    explicit SocialShareQQ(QObject* parent = nullptr) : SocialShareBase(SocialShareApp::qq, parent) {}

    // On Android and iOS registers the application once; true on every system.
    QCoro::Task<bool> init() override;
    QCoro::Task<bool> isInstalled() override;

    // Title and summary default to the application's title and subtitle; the preview goes as the
    // address the application makes for it. Handed over without waiting for QQ: true once started.
    QCoro::Task<bool> shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) override;
    // The picture as a local file (its own, or its bytes written to a cache file); false without one.
    QCoro::Task<bool> shareImage(SocialShareImage image, ShareMethodEnum method) override;

    bool isRegistered() const { return _registered; }

private:
    bool _registered = false;
};
