#pragma once

#include "common/utils/config/app_life_stage.h"
#include "common/utils/config/network_status.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

// The process-wide settings object: fixed texts, site addresses and input limits, the life stage and
// the network status. The application shell derives its own settings class from it and creates the
// one instance at start-up; nothing may read `instance()` before that.
class AppGlobalVarsBase {
public:
    virtual ~AppGlobalVarsBase();
    AppGlobalVarsBase(const AppGlobalVarsBase&) = delete;
    AppGlobalVarsBase& operator=(const AppGlobalVarsBase&) = delete;

    // The settings object registered in the ServiceRegistry: each one registers itself (not owned)
    // when made and leaves when destroyed, so it is the one made last; nullptr before the shell
    // made it.
    static AppGlobalVarsBase* instance();

    const QString appKey;              // the "app" header of every request
    const QString agreementUrl;        // user agreement and privacy policy
    const QString siteUrl;             // the product site
    const QString desktopDownloadUrl;  // desktop package
    const QString androidDownloadUrl;  // Android package
    const QString appStoreUrl;         // the application's App Store page
    const QString storeReviewUrl;      // the App Store's write-review address
    const int splashFirstCheckMs = 500;
    const int reservedLimit = 10;  // carried for the shell; no reader yet
    const int verifyCodeLength = 4;
    const int nameMinLength = 1;
    const int nameMaxLength = 18;
    const int summaryMaxLength = 100;
    const qint64 maxUploadFileBytes = 31457280;  // 30 MiB

    AppLifeStage appLifeStage() const { return _appLifeStage; }
    const QDateTime& appLifeStageTime() const { return _appLifeStageTime; }
    // Records a new stage (the same one again is allowed) and logs the change with the time spent in
    // the previous stage.
    void changeAppLifeStage(AppLifeStage stage);

    // Whether the hidden developer test page is reachable.
    bool showTestPage() const { return _showTestPage; }
    // Unlocks the test page for good, whatever `value` is, and makes the log ring keep every level.
    void setShowTestPage(bool value);

    // The application title: the "APP_TITLE" message of the current message set, with " develop"
    // appended in develop builds that show the debug configuration.
    QString appTitle() const;
    // The package's application name on a mobile system, the application title elsewhere.
    QCoro::Task<QString> getPackageName() const;

    // The network status that views observe; starts at `connecting`.
    static Rx<NetworkStatus>& networkStatus();
    // Sets the network status; connecting -> failed takes effect only after 1 s, and not when the
    // status became ready meanwhile. Gives whether `status` differs from the status at the call.
    static bool setNetworkStatus(NetworkStatus status);
    static bool isNetworkStatusReady();
    static bool isNetworkStatusFailed();

protected:
    AppGlobalVarsBase();

private:
    AppLifeStage _appLifeStage = AppLifeStage::none;
    QDateTime _appLifeStageTime;
    bool _showTestPage;
};
