#pragma once

#include "common/ui/social_share/social_share_types.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

// One social application's adapter over its sharing SDK (SocialShareSdk). SocialShareUtil keeps
// one adapter per application.
class SocialShareBase : public QObject {
    Q_OBJECT
public:
    explicit SocialShareBase(SocialShareApp app, QObject* parent = nullptr) : QObject(parent), _app(app) {}

    SocialShareApp app() const { return _app; }
    // "微信", "QQ" or "微博".
    QString appName() const;

    // Registers the application with the SDK (once); whether the adapter can share.
    virtual QCoro::Task<bool> init() = 0;
    virtual QCoro::Task<bool> isInstalled() = 0;

    virtual QCoro::Task<bool> shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) = 0;
    virtual QCoro::Task<bool> shareImage(SocialShareImage image, ShareMethodEnum method) = 0;

    // Whether a share may go ahead, with the reason shown when not: only on Android and iOS ("不支持的
    // 平台"), only with the application installed (logged only), and only once it is registered with
    // the SDK ("初使分享应用失败：" and the name).
    QCoro::Task<bool> check();

    // The first step of `check` alone: sharing exists only on Android and iOS. Shows "不支持的平台"
    // and gives false elsewhere.
    static bool checkPlatform();

private:
    SocialShareApp _app;
};
