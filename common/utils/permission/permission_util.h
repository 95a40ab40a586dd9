#pragma once

#include "common/utils/permission/permission_backend.h"

#include <memory>

// Run-time permission requests; true means the feature may go on. On Android and iOS the system is
// asked and a refusal shows the backend's notice dialog (except for push); elsewhere each request has
// a fixed answer: gallery, gallery save and microphone may go on, camera and push may not. The system's permission
// service is the PermissionBackend registered in the ServiceRegistry (Android and iOS builds, tests).
class PermissionUtil {
public:
    static QCoro::Task<bool> requestPush();
    static QCoro::Task<bool> requestGallery();
    static QCoro::Task<bool> requestGallerySave();
    static QCoro::Task<bool> requestCamera();
    static QCoro::Task<bool> requestMicrophone();
    // The microphone's status without asking: granted or limited.
    static QCoro::Task<bool> queryMicrophone();
    // Opens the application's page in the system settings.
    static QCoro::Task<bool> gotoSetting();

private:
    struct Request {
        bool otherSystems;     // the fixed answer where nothing is asked
        PermissionKind android;
        PermissionKind ios;
        QString name;          // the permission's name in the denial notice
        bool showNotice;
    };
    static QCoro::Task<bool> _request(Request request);
    static QCoro::Task<void> _showDeniedNotice(QString name);
};
