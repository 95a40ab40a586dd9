#pragma once

#include "common/ui/social_share/social_share_base.h"

#include <QByteArray>

#include <optional>

// Sharing to Weibo.
class SocialShareWeibo : public SocialShareBase {
    Q_OBJECT
public:
    // Size rules of the Weibo SDK.
    static constexpr qint64 kThumbnailMaxBytes = 32768;
    static constexpr int kThumbnailSide = 80;
    static constexpr qint64 kAddressMinBytes = 101;          // smaller local files go as bytes
    static constexpr qint64 kAddressMaxBytes = 10485759;     // from 10 MiB on pictures go as bytes
    static constexpr qint64 kPictureMaxBytes = 1992294;      // 1.9 MiB

    explicit SocialShareWeibo(QObject* parent = nullptr) : SocialShareBase(SocialShareApp::weibo, parent) {}

    // On Android and iOS registers the application once; true on every system.
    QCoro::Task<bool> init() override;
    QCoro::Task<bool> isInstalled() override;

    // The preview (the application's logo when there is none) shrunk to 80 x 80 when larger than
    // 32 KiB; title and description default to the application's title and subtitle. Weibo takes a
    // web page even when it is not installed, so only the platform is checked.
    QCoro::Task<bool> shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) override;
    // A local file of 101 bytes up to 10 MiB less one byte goes by its address; anything else goes
    // as bytes, shrunk to 1.9 MiB when larger.
    QCoro::Task<bool> shareImage(SocialShareImage image, ShareMethodEnum method) override;

    bool isRegistered() const { return _registered; }

    // The picture made smaller until its encoding fits `maxBytes`; none when it cannot be decoded.
    static std::optional<QByteArray> shrinkToBytes(const QByteArray& bytes, qint64 maxBytes);

private:
    bool _registered = false;
};
