/*
 * Filters the events of a widget and of the window it is in, and passes on the window's size when
 * it differs from the one last told. Show and parent changes move the filter to the new window
 * first, then check the size.
 */
#include "common/ui/tablet/window_size_follower.h"

#include "common/ui/tablet/padding_widget.h"

#include <QEvent>

WindowSizeFollower* WindowSizeFollower::follow(QWidget* widget, std::function<void(QSize)> changed) {
    return new WindowSizeFollower(widget, std::move(changed));
}

WindowSizeFollower::WindowSizeFollower(QWidget* widget, std::function<void(QSize)> changed)
    : QObject(widget), _widget(widget), _changed(std::move(changed)) {
    widget->installEventFilter(this);
    // Only starts watching: the first call to the callback waits for a show, a parent change or a
    // resize.
    _watchWindow();
}

void WindowSizeFollower::_watchWindow() {
    QWidget* window = _widget->window();
    if (window == _window) {
        return;
    }
    if (_window != nullptr) {
        _window->removeEventFilter(this);
    }
    _window = window;
    // A widget that is its own window (not placed yet) hears of its own resizes through its filter.
    if (_window != nullptr && _window != _widget) {
        _window->installEventFilter(this);
    }
}

void WindowSizeFollower::_tell() {
    const QSize size = screenSizeOf(_widget);
    if (size == _told) {
        return;
    }
    // Stored before the callback runs, so an event the callback causes at the same size is not
    // told again.
    _told = size;
    if (_changed) {
        _changed(size);
    }
}

bool WindowSizeFollower::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == _widget) {
            _watchWindow();
            _tell();
        }
        break;
    case QEvent::Resize:
        if (watched == _window) {
            _tell();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
