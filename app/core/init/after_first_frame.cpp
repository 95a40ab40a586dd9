#include "app/core/init/after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

const char* const firstFrameDrawn = "qb_first_frame_drawn";

// Watches the paints of one window until the first; then marks the window and hands the work to the
// event loop, so that it runs once that frame has been drawn and flushed.
class FirstFrameWaiter : public QObject {
public:
    explicit FirstFrameWaiter(QWidget* window) : QObject(window), _window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    static FirstFrameWaiter* of(QWidget* window) {
        for (QObject* child : window->children()) {
            if (auto* waiter = dynamic_cast<FirstFrameWaiter*>(child)) {
                return waiter;
            }
        }
        return nullptr;
    }

    void add(std::function<void()> work) { _work.push_back(std::move(work)); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A frame on the screen: the host's off-screen draw of the hidden window does not count.
        if (event->type() == QEvent::Paint && !_seen && !_window.isNull() && _window->isVisible() &&
            watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == _window) {
            _seen = true;
            QCoreApplication::instance()->removeEventFilter(this);
            _window->setProperty(firstFrameDrawn, true);
            QTimer::singleShot(0, this, [this] { _runAll(); });
        }
        return false;
    }

private:
    void _runAll() {
        const auto work = std::move(_work);
        _work.clear();
        deleteLater();
        for (const auto& item : work) {
            item();
        }
    }

    QPointer<QWidget> _window;
    std::vector<std::function<void()>> _work;
    bool _seen = false;
};

FirstFrameWaiter* waiterOf(QWidget* window) {
    FirstFrameWaiter* waiter = FirstFrameWaiter::of(window);
    return waiter != nullptr ? waiter : new FirstFrameWaiter(window);
}

}  // namespace

namespace AfterFirstFrame {

void watch(QWidget* window) {
    if (window != nullptr && QCoreApplication::instance() != nullptr && !window->property(firstFrameDrawn).toBool()) {
        waiterOf(window);
    }
}

void run(QWidget* window, std::function<void()> work) {
    if (!work || QCoreApplication::instance() == nullptr) {
        return;
    }
    if (window == nullptr) {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
    } else if (window->property(firstFrameDrawn).toBool()) {
        QTimer::singleShot(0, window, std::move(work));
    } else {
        waiterOf(window)->add(std::move(work));
    }
}

}  // namespace AfterFirstFrame
