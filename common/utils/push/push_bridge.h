#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The calls PushUtil makes to the outside: the native push bridge (channel "u-push-helper") and the
// vendor's push service. Only Android and iOS have them; the desktop bridge is inert.
class PushBridge {
public:
    virtual ~PushBridge();

    // Native bridge "agree": any answer (it is only logged).
    virtual QCoro::Task<QVariant> agree() = 0;
    // Native bridge "push_params": a JSON object as text whose "deviceToken" is the token once known.
    virtual QCoro::Task<std::optional<QString>> pushParams() = 0;
    // Push service: switch push on or off.
    virtual QCoro::Task<void> setPushEnabled(bool enabled) = 0;
    // Push service: register with the application key and a channel text.
    virtual QCoro::Task<void> registerApp(QString appKey, QString channel) = 0;
    // Push service: the registered device id, when there is one.
    virtual QCoro::Task<std::optional<QString>> registeredDeviceId() = 0;
    // Push service: the callbacks for each new token and each incoming message.
    virtual void installCallbacks(std::function<void(const QString&)> onToken,
                                  std::function<void(const QString&)> onMessage) = 0;

    // Push service: this device's aliases (an alias with its type) and tags. The answer is the
    // service's own, null where the service has none of them.
    enum class AliasCall { add, remove, set };
    enum class TagsCall { add, remove, getAll };
    virtual QCoro::Task<QVariant> alias(AliasCall call, QString alias, QString type);
    virtual QCoro::Task<QVariant> tags(TagsCall call, QStringList tags);
};

// The bridge of systems without push: answers nothing, registers nothing.
class DesktopPushBridge : public PushBridge {
public:
    QCoro::Task<QVariant> agree() override;
    QCoro::Task<std::optional<QString>> pushParams() override;
    QCoro::Task<void> setPushEnabled(bool enabled) override;
    QCoro::Task<void> registerApp(QString appKey, QString channel) override;
    QCoro::Task<std::optional<QString>> registeredDeviceId() override;
    void installCallbacks(std::function<void(const QString&)> onToken,
                          std::function<void(const QString&)> onMessage) override;
};
