#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/verify_code/verify_code_usage.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ClockTimer;

// Why no code was requested.
enum class VerifyCodeError {
    noPhone,        // refused here: no phone number
    tooOften,       // refused here: the countdown runs
    requestFailed,  // the server said no (or was not reached); the call is in the failure
};
QB_ENUM_NAMES(VerifyCodeError, noPhone, tooOften, requestFailed)

using VerifyCodeResult = Expected<Done, Failure<VerifyCodeError>>;

// Base of the SMS verification-code controller: the 60 s resend countdown. The application's
// controller provides the request itself and the countdown text the code button shows, and is
// registered in the ServiceRegistry under this type when it is created; the phone-code fields reach
// it only through `instance()`.
class VerifyCodeControllerBase : public QObject {
    Q_OBJECT
public:
    // Called at every tick with whether the countdown still runs and the seconds left (-1 when over).
    using TickCallback = std::function<void(bool isCountingDown, int secondsLeft)>;

    static constexpr int countdownSeconds = 60;

    explicit VerifyCodeControllerBase(QObject* parent = nullptr);
    ~VerifyCodeControllerBase() override;

    // The registered controller, or nullptr.
    static VerifyCodeControllerBase* instance();
    // Registers `controller` without owning it, in place of any other; it leaves with its destruction.
    static void install(VerifyCodeControllerBase* controller);

    // Requests a code for `phone`; done when one was requested. Refused while counting down;
    // calls startCountingDown before sending. Shows nothing: the field that asked tells the user.
    virtual QCoro::Task<VerifyCodeResult> getVerifyCode(QString phone, VerifyCodeUsage usage, TickCallback onTick,
                                                        QString familyName = {}) = 0;
    // The words the field shows after a request: for a sent code, and for a refusal made here
    // (noPhone, tooOften). Empty: nothing is shown.
    virtual QString sentText() const { return {}; }
    virtual QString refusalText(VerifyCodeError error) const {
        Q_UNUSED(error);
        return {};
    }
    // The text of the code button ("59s", "获取验证码", ...).
    virtual Rx<QString>& countdownText() = 0;

    // Notes the request time and starts a one-second ticker. At each tick `onTick` is called, the
    // ticker stops once the countdown is over, and then updateCountdownText runs. Every call starts
    // a new ticker, so callers start it only when no countdown runs.
    void startCountingDown(TickCallback onTick);

    // Whole seconds since the last request; empty before the first.
    std::optional<qint64> lastGetElapseSeconds() const;
    // True from the request until 60 s have passed.
    bool isCountingDown() const;
    // 60 minus the elapsed seconds while counting down, else -1.
    int lastGetCountingSeconds() const;
    QDateTime lastGetTime() const { return _lastGetTime; }

protected:
    // Sets the countdown text after a tick.
    virtual void updateCountdownText() = 0;

private:
    QDateTime _lastGetTime;
};
