/*
 * Decides whether a press follows an earlier one closely enough, for leaving the app and for a
 * hidden trigger. Both entry points measure against one static state, so a window opened by either
 * is seen by the other. Later presses do not extend a window; only a press outside it sets a new
 * start.
 */
#include "common/ui/views/click_utils.h"

#include "common/ui/style/kit_style.h"
#include "common/ui/views/screen_once.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/ui/toast/toast_utils.h"

namespace {

struct State {
    std::optional<qint64> windowStartUs;
    int count = 0;
};

State& state() {
    static State s;
    return s;
}

bool insideWindow(qint64 nowUs) {
    const auto& start = state().windowStartUs;
    // An empty start means that no window was opened yet. A difference of exactly 2000000 is still
    // inside.
    return start && nowUs - *start <= ClickUtils::kWindowUs;
}

}  // namespace

bool ClickUtils::exitBy2Click(bool drawerOpen) {
    // An open drawer is answered first, so it neither shows the toast nor opens a window.
    if (drawerOpen) {
        return true;
    }
    const qint64 now = Clock::instance().elapsedUs();
    if (insideWindow(now)) {
        return true;
    }
    ToastUtils::toast(KitText::pressAgainToQuit.text());
    state().windowStartUs = now;
    return false;
}

bool ClickUtils::checkMultiClick(QObject* screen) {
    const qint64 now = Clock::instance().elapsedUs();
    State& s = state();
    // The opening tap is not counted. After a tap at 0 s, ten more by 2 s bring the count from 0
    // to 10, and the tenth of them fires.
    if (!insideWindow(now)) {
        s.windowStartUs = now;
        s.count = 0;
        Log::d(QStringLiteral("checkMultiClick: reset 0"));
        return false;
    }
    ++s.count;
    Log::d(QStringLiteral("checkMultiClick: ") + QString::number(s.count));
    if (s.count < kTriggerCount) {
        return false;
    }
    // Claimed only once the count is reached, so early taps do not use up the screen's one claim.
    // Without a screen, each further tap in the window fires again.
    if (screen != nullptr && !ScreenOnce::claim(screen, "checkMultiClick")) {
        return false;
    }
    ToastUtils::toast(KitText::clickTriggered.text());
    return true;
}

std::optional<qint64> ClickUtils::windowStartUs() {
    return state().windowStartUs;
}

int ClickUtils::count() {
    return state().count;
}

void ClickUtils::reset() {
    state() = State{};
}
