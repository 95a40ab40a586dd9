#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <qcoro/qcorotask.h>

// The platform permissions the application asks for.
enum class PermissionKind { notification, storage, photos, photosAddOnly, camera, microphone };
QB_ENUM_NAMES(PermissionKind, notification, storage, photos, photosAddOnly, camera, microphone)

// The system's answer for a permission.
enum class PermissionStatus { denied, granted, restricted, limited, permanentlyDenied, provisional };
QB_ENUM_NAMES(PermissionStatus, denied, granted, restricted, limited, permanentlyDenied, provisional)

// The system's run-time permission service (Android and iOS). The desktop has none: there the
// permission answers are fixed and nothing is asked.
class PermissionBackend {
public:
    virtual ~PermissionBackend();

    // Asks the user (the system's dialog) and gives the answer.
    virtual QCoro::Task<PermissionStatus> request(PermissionKind kind) = 0;
    // The current status, without asking.
    virtual QCoro::Task<PermissionStatus> status(PermissionKind kind) = 0;
    // Opens the application's page in the system settings; gives the system's answer.
    virtual QCoro::Task<bool> openAppSettings() = 0;
    // Shows the denial notice with a cancel and a go-to-settings button; true when the user chose
    // to go to the settings.
    virtual QCoro::Task<bool> showDeniedDialog(QString text, QString cancelText, QString goText) = 0;
};
