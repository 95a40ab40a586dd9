#include "common/utils/permission/permission_util.h"

#include "common/ui/toast/toast_utils.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"

#include <exception>
#include <stdexcept>

namespace {
std::shared_ptr<PermissionBackend>& backendSlot() {
    static std::shared_ptr<PermissionBackend> backend;
    return backend;
}

PermissionBackend& backend() {
    if (!backendSlot()) {
        throw std::runtime_error("no permission service on this system");
    }
    return *backendSlot();
}

bool isRefusal(PermissionStatus status) {
    return status == PermissionStatus::denied || status == PermissionStatus::permanentlyDenied ||
           status == PermissionStatus::restricted;
}
}  // namespace

void PermissionUtil::setBackend(std::shared_ptr<PermissionBackend> backend) {
    backendSlot() = std::move(backend);
}

QCoro::Task<bool> PermissionUtil::requestPush() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return false;
    }
    co_return co_await _request(PermissionKind::notification, QStringLiteral("消息提醒"), false);
}

QCoro::Task<bool> PermissionUtil::requestGallery() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return true;
    }
    const PermissionKind kind = PlatformUtil::isAndroid() ? PermissionKind::storage : PermissionKind::photos;
    co_return co_await _request(kind, QStringLiteral("相册"), true);
}

QCoro::Task<bool> PermissionUtil::requestGallerySave() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return true;
    }
    const PermissionKind kind = PlatformUtil::isAndroid() ? PermissionKind::storage : PermissionKind::photosAddOnly;
    co_return co_await _request(kind, QStringLiteral("保存到相册"), true);
}

QCoro::Task<bool> PermissionUtil::requestCamera() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return false;
    }
    co_return co_await _request(PermissionKind::camera, QStringLiteral("相机"), true);
}

QCoro::Task<bool> PermissionUtil::requestMicrophone() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return true;
    }
    co_return co_await _request(PermissionKind::microphone, QStringLiteral("麦克风"), true);
}

QCoro::Task<bool> PermissionUtil::queryMicrophone() {
    if (!PlatformUtil::isNativeMobile()) {
        co_return true;
    }
    try {
        const PermissionStatus status = co_await backend().status(PermissionKind::microphone);
        Log::d(QStringLiteral("request %1 = %2").arg(enumText(PermissionKind::microphone), enumText(status)));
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

QCoro::Task<bool> PermissionUtil::_request(PermissionKind kind, QString name, bool showNotice) {
    try {
        const PermissionStatus status = co_await backend().request(kind);
        Log::d(QStringLiteral("request %1 = %2").arg(enumText(kind), enumText(status)));
        if (!isRefusal(status)) {
            co_return true;
        }
        if (showNotice) {
            co_await _showDeniedNotice(name);
        }
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("request %1: %2").arg(enumText(kind), QString::fromUtf8(error.what())));
    }
    co_return false;
}

QCoro::Task<void> PermissionUtil::_showDeniedNotice(QString name) {
    const QString text = QStringLiteral("您已拒绝") + name + QStringLiteral("权限。如需使用本功能，需在设置内重新打开。");
    if (!PlatformUtil::isNativeMobile()) {
        ToastUtils::waring(text);
        co_return;
    }
    const QString cancelText = LocaleMessages::isCurrentZh() ? QStringLiteral("取消") : QStringLiteral("cancel");
    if (co_await backend().showDeniedDialog(text, cancelText, QStringLiteral("前往"))) {
        co_await gotoSetting();
    }
}
