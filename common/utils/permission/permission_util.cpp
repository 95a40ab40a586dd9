/*
 * Answers whether a feature may use a permission, by asking the registered backend on Android and
 * iOS and by a fixed value elsewhere. The public requests differ only in the Request they fill in;
 * _request picks the platform's permission, awaits the answer and, after a refusal, may run the
 * denial notice, which can lead on to gotoSetting. Exceptions from the backend are logged and
 * become false, so a caller sees a plain yes or no.
 */
#include "common/utils/permission/permission_util.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

#include <exception>
#include <stdexcept>

namespace {
// Throws rather than returning null. Its callers run under a try block, _showDeniedNotice under
// the one in _request, so an unregistered service ends as a logged false.
PermissionBackend& backend() {
    PermissionBackend* registered = ServiceRegistry::instance().find<PermissionBackend>();
    if (registered == nullptr) {
        throw std::runtime_error("no permission service on this system");
    }
    return *registered;
}

// The statuses left out, granted, limited and provisional, let the feature go on.
bool isRefusal(PermissionStatus status) {
    return status == PermissionStatus::denied || status == PermissionStatus::permanentlyDenied ||
           status == PermissionStatus::restricted;
}
}  // namespace

QCoro::Task<bool> PermissionUtil::requestPush() {
    // The first false is the answer where nothing is asked; the last one keeps a refusal silent.
    return _request(
        {false, PermissionKind::notification, PermissionKind::notification, KitText::permissionPush.text(), false});
}

QCoro::Task<bool> PermissionUtil::requestGallery() {
    return _request({true, PermissionKind::storage, PermissionKind::photos, KitText::permissionGallery.text(), true});
}

QCoro::Task<bool> PermissionUtil::requestGallerySave() {
    return _request(
        {true, PermissionKind::storage, PermissionKind::photosAddOnly, KitText::permissionGallerySave.text(), true});
}

QCoro::Task<bool> PermissionUtil::requestCamera() {
    return _request({false, PermissionKind::camera, PermissionKind::camera, KitText::permissionCamera.text(), true});
}

QCoro::Task<bool> PermissionUtil::requestMicrophone() {
    return _request(
        {true, PermissionKind::microphone, PermissionKind::microphone, KitText::permissionMicrophone.text(), true});
}

QCoro::Task<bool> PermissionUtil::queryMicrophone() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return true;
    }
    try {
        const PermissionStatus status = co_await backend().status(PermissionKind::microphone);
        Log::d(QStringLiteral("request %1 = %2").arg(enumText(PermissionKind::microphone), enumText(status)));
        // Stricter than isRefusal: provisional passes in a request but gives false here.
        co_return status == PermissionStatus::granted || status == PermissionStatus::limited;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("queryMicrophone: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

QCoro::Task<bool> PermissionUtil::gotoSetting() {
    bool answer = false;
    try {
        answer = co_await backend().openAppSettings();
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("gotoSetting: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
    Log::d(QStringLiteral("gotoSetting: ") + (answer ? QStringLiteral("true") : QStringLiteral("false")));
    co_return answer;
}

// The request is taken by value, so its name and flags stay alive in the coroutine while the
// system's dialog is open.
QCoro::Task<bool> PermissionUtil::_request(Request request) {
    if (!PlatformUtil::isNativeMobile()) {
        co_return request.otherSystems;
    }
    const PermissionKind kind = PlatformUtil::isAndroid() ? request.android : request.ios;
    try {
        const PermissionStatus status = co_await backend().request(kind);
        Log::d(QStringLiteral("request %1 = %2").arg(enumText(kind), enumText(status)));
        if (!isRefusal(status)) {
            co_return true;
        }
        // The result stays false even when the user goes to the settings: the status is not read
        // again here, so the feature has to ask anew.
        if (request.showNotice) {
            co_await _showDeniedNotice(request.name);
        }
    } catch (const std::exception& error) {
        // An exception thrown while the notice is shown also ends here, after the refusal was
        // logged.
        Log::e(QStringLiteral("request %1: %2").arg(enumText(kind), QString::fromUtf8(error.what())));
    }
    co_return false;
}

QCoro::Task<void> PermissionUtil::_showDeniedNotice(QString name) {
    const QString text = KitText::permissionDenied.text().arg(name);
    const QString cancelText = KitText::cancelLower.text();
    if (co_await backend().showDeniedDialog(text, cancelText, KitText::permissionGoToSettings.text())) {
        co_await gotoSetting();
    }
}
