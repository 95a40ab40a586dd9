/*
 * Gives the inert answers for systems without push: each call finishes at once with false, null or
 * nothing, and the callbacks are dropped uncalled. The base class answers aliases and tags with a
 * null QVariant, so a bridge overrides them only when its service has them.
 */
#include "common/utils/push/push_bridge.h"

PushBridge::~PushBridge() = default;

QCoro::Task<QVariant> PushBridge::alias(AliasCall, QString, QString) {
    co_return QVariant();
}

QCoro::Task<QVariant> PushBridge::tags(TagsCall, QStringList) {
    co_return QVariant();
}

QCoro::Task<QVariant> DesktopPushBridge::agree() {
    co_return QVariant(false);
}

QCoro::Task<std::optional<QString>> DesktopPushBridge::pushParams() {
    co_return std::nullopt;
}

QCoro::Task<void> DesktopPushBridge::setPushEnabled(bool) {
    co_return;
}

QCoro::Task<void> DesktopPushBridge::registerApp(QString, QString) {
    co_return;
}

QCoro::Task<std::optional<QString>> DesktopPushBridge::registeredDeviceId() {
    co_return std::nullopt;
}

void DesktopPushBridge::installCallbacks(std::function<void(const QString&)>, std::function<void(const QString&)>) {}
