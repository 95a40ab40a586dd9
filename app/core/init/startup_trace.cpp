#include "app/core/init/startup_trace.h"

#include "common/ui/router/route_map_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void writeTraceLine(const QByteArray& stage) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "startup-trace %s %lld %lld\n", stage.constData(),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                 static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
    std::fflush(stderr);
}

// A paint inside the window is followed, once the event loop is idle again, by the frame it drew:
// that moment is written for the route that was current, once per route.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(QWidget* window) : QObject(window), _window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only what reaches the screen counts: the host draws the hidden window once off screen.
        if (event->type() == QEvent::Paint && !_pending && _window != nullptr && _window->isVisible() &&
            watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == _window) {
            _pending = true;
            QTimer::singleShot(0, this, [this] { frameDrawn(); });
        }
        return false;
    }

private:
    void frameDrawn() {
        _pending = false;
        const QString route = RouteMapBase::currentRouteText();
        if (_seen.contains(route)) {
            return;
        }
        _seen.insert(route);
        writeTraceLine("frame " + (route.isEmpty() ? QByteArray("-") : route.toUtf8()));
    }

    QPointer<QWidget> _window;
    QSet<QString> _seen;
    bool _pending = false;
};

}  // namespace

namespace StartupTrace {

bool enabled() {
    static const bool on = std::getenv("QUILLBOOK_STARTUP_TRACE") != nullptr;
    return on;
}

void stage(const char* name) {
    if (enabled()) {
        writeTraceLine(name);
    }
}

void watchFrames(QWidget* window) {
    if (enabled() && window != nullptr && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(new FrameWatcher(window));
    }
}

}  // namespace StartupTrace
