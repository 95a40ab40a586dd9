#pragma once

#include <QtGlobal>

#include <optional>

class QObject;

// The double-press guard of the back key and the hidden multi-tap trigger. Both share one
// process-wide time stamp (on the clock's microseconds) that opens a window of 2 seconds, inclusive.
class ClickUtils {
public:
    static constexpr qint64 kWindowUs = 2000000;
    static constexpr int kTriggerCount = 10;

    // For the back key of a top-level screen: true (let the back action through) when the page's
    // side drawer is open, or when a press came at most 2 s ago. Otherwise shows "再按一次将退出应用"
    // / "Click once more to quit app.", opens a new window and gives false.
    static bool exitBy2Click(bool drawerOpen = false);

    // The hidden trigger: a tap within 2 s of the window's opening counts; from the tenth counted tap
    // on (the eleventh in all) it shows "已触发" and gives true. A tap outside the window opens a new
    // one with the count at 0 and gives false.
    // With a `screen`, the trigger fires once for that screen instance: later taps in the same
    // window give false and show nothing, so the developer function is not opened again and again.
    static bool checkMultiClick(QObject* screen = nullptr);

    // The state, for tests: the window's opening (clock microseconds) and the count.
    static std::optional<qint64> windowStartUs();
    static int count();
    static void reset();
};
