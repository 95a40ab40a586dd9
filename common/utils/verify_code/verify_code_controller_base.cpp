/*
 * Runs the resend countdown from one stored request time: elapsed and remaining seconds are worked
 * out from the clock at each call, and the ticker only reports them. An invalid time means no
 * request yet, so nothing counts down. The registry entry does not own the controller, which is
 * why the destructor removes it.
 */
#include "common/utils/verify_code/verify_code_controller_base.h"

#include "common/utils/datetime/date_time_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"

VerifyCodeControllerBase::VerifyCodeControllerBase(QObject* parent) : QObject(parent) {}

VerifyCodeControllerBase::~VerifyCodeControllerBase() {
    // A controller registered without being owned leaves with its destruction.
    if (instance() == this) {
        ServiceRegistry::instance().remove<VerifyCodeControllerBase>(true);
    }
}

VerifyCodeControllerBase* VerifyCodeControllerBase::instance() {
    return ServiceRegistry::instance().find<VerifyCodeControllerBase>();
}

void VerifyCodeControllerBase::install(VerifyCodeControllerBase* controller) {
    // The empty deleter keeps the registry from deleting the controller when the entry is dropped.
    ServiceRegistry::instance().put<VerifyCodeControllerBase>(
        std::shared_ptr<VerifyCodeControllerBase>(controller, [](VerifyCodeControllerBase*) {}));
}

void VerifyCodeControllerBase::startCountingDown(TickCallback onTick) {
    // Set before the timer starts, because each tick measures from it.
    _lastGetTime = Clock::instance().now();
    Log::d(QStringLiteral("currentTime=") + DateTimeUtil::formatDateTimeString(_lastGetTime));
    ClockTimer* timer = Clock::instance().createTimer(this);
    connect(timer, &ClockTimer::timeout, this, [this, timer, onTick = std::move(onTick)] {
        const bool counting = isCountingDown();
        if (onTick) {
            onTick(counting, lastGetCountingSeconds());
        }
        if (!counting) {
            timer->stop();
            timer->deleteLater();
        }
        updateCountdownText();
    });
    timer->start(1000);
}

std::optional<qint64> VerifyCodeControllerBase::lastGetElapseSeconds() const {
    if (!_lastGetTime.isValid()) {
        return std::nullopt;
    }
    // Integer division drops the fraction: 59,999 ms is still 59 s.
    return _lastGetTime.msecsTo(Clock::instance().now()) / 1000;
}

bool VerifyCodeControllerBase::isCountingDown() const {
    const auto elapsed = lastGetElapseSeconds();
    // At 59 s elapsed one second is left; at 60 s the countdown is over.
    return elapsed && *elapsed < countdownSeconds;
}

int VerifyCodeControllerBase::lastGetCountingSeconds() const {
    return isCountingDown() ? static_cast<int>(countdownSeconds - *lastGetElapseSeconds()) : -1;
}
