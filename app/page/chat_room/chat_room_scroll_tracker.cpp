#include "app/page/chat_room/chat_room_scroll_tracker.h"

#include "common/utils/runtime/clock.h"

ChatRoomScrollTracker::ChatRoomScrollTracker(Actions actions, QObject* owner)
    : _actions(std::move(actions)), _pending(Clock::instance().createTimer(owner)) {
    _pending->setSingleShot(true);
    QObject::connect(_pending, &ClockTimer::timeout, owner, [this]() {
        auto action = std::move(_pendingAction);
        _pendingAction = nullptr;
        if (action) {
            action();
        }
    });
}

void ChatRoomScrollTracker::_schedule(std::function<void()> action) {
    _pendingAction = std::move(action);
    _pending->start(kActionDelayMs);
}

QCoro::Task<void> ChatRoomScrollTracker::onScroll(double pixels, double max, bool byUser) {
    // The list reports on every resize too (the panel opening shrinks it): only a move is scrolling.
    if (pixels == lastScrollPixels) {
        co_return;
    }
    scrollDirection = pixels > lastScrollPixels ? SwipeKind::upToDown : SwipeKind::downToUp;
    const qint64 now = Clock::instance().elapsedMs();
    if (!lastScrollMs || now - *lastScrollMs > kGestureGapMs) {
        gestureStartPixels = pixels;
        gestureStartDirection = scrollDirection;
    }
    lastScrollMs = now;

    bool openingPanel = false;
    if (pixels >= max - kOlderZone && max - kOlderZone > lastScrollPixels) {
        if (_actions.loadPrePage) {
            co_await _life.guard(_actions.loadPrePage());
        }
    } else if (gestureStartDirection == scrollDirection && gestureStartPixels.value_or(0) <= kPullThreshold &&
               pixels <= -kPullThreshold && lastScrollPixels > -kPullThreshold) {
        if (_actions.stopRoomScrolling) {
            _actions.stopRoomScrolling();
        }
        _schedule(_actions.openChargePanel);
        openingPanel = true;
    }
    // The list springing back to the newest end after a pull is not the user scrolling.
    const bool springBack = lastScrollPixels < 0 && pixels == 0;
    lastScrollPixels = pixels;

    // The pull that opens the panel is not the scrolling that closes it.
    const bool busy = _actions.barIdle && !_actions.barIdle();
    if (busy && byUser && !openingPanel && !springBack && !(_actions.submitting && _actions.submitting())) {
        _schedule(_actions.setIdle);
    }
}
