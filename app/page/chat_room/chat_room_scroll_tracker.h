#pragma once

#include "common/utils/gesture/swipe_kind.h"
#include "common/utils/runtime/lifetime.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ClockTimer;

// What the chat room does as its list scrolls: it loads an older page when the position enters the
// last 20 px before the oldest message, opens the charge panel when a pull that started at the
// newest end crosses 21.5 px past it, and sets a busy input bar idle (not when the list only springs
// back to the newest end after a pull). A notification after more
// than 200 ms of quiet starts a new gesture. The delayed actions share one timer: a new one
// replaces the one still pending.
class ChatRoomScrollTracker {
public:
    static constexpr int kGestureGapMs = 200;
    static constexpr int kActionDelayMs = 100;
    static constexpr double kOlderZone = 20;
    static constexpr double kPullThreshold = 21.5;

    struct Actions {
        std::function<QCoro::Task<int>()> loadPrePage;
        std::function<void()> stopRoomScrolling;
        std::function<void()> openChargePanel;
        std::function<bool()> barIdle;
        std::function<bool()> submitting;
        std::function<void()> setIdle;
    };

    ChatRoomScrollTracker(Actions actions, QObject* owner);

    // One position notification: `pixels` from the newest end (negative past it), `max` the extent.
    // A notification at the position of the last one (a resize) does nothing. Only a move the user
    // made closes the open input: the list moving for a load, an insert or a resize does not.
    QCoro::Task<void> onScroll(double pixels, double max, bool byUser = true);

    double lastScrollPixels = -1.0;
    std::optional<double> gestureStartPixels;
    SwipeKind gestureStartDirection = SwipeKind::none;
    SwipeKind scrollDirection = SwipeKind::none;
    std::optional<qint64> lastScrollMs;

private:
    void _schedule(std::function<void()> action);

    Actions _actions;
    ClockTimer* _pending;
    std::function<void()> _pendingAction;
    // The older page may still be loading when the room closes.
    Lifetime _life;
};
