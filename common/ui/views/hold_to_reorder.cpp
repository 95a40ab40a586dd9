/*
 * Tells a tap from a hold-and-drop with three pieces of state: the pressed index, the hold timer
 * and the dragging flag. A press arms the timer, its timeout may start the drag, and the release
 * decides which hook runs.
 */
#include "common/ui/views/hold_to_reorder.h"

#include "common/ui/views/tap_area.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

HoldToReorder::HoldToReorder(Hooks hooks, QObject* parent)
    : QObject(parent), _hooks(std::move(hooks)), _hold(new QTimer(this)) {
    _hold->setSingleShot(true);
    _hold->setInterval(TapArea::longPressMs);
    // Permission is asked when the hold completes, not at the press. If it is refused, the release
    // can still count as a tap.
    connect(_hold, &QTimer::timeout, this, [this] { _dragging = _pressed >= 0 && (!_hooks.enabled || _hooks.enabled()); });
}

bool HoldToReorder::handle(QEvent* event, int index, const QWidget* item) {
    if (event->type() == QEvent::MouseButtonPress) {
        _pressed = index;
        _dragging = false;
        _hold->start();
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease || _pressed < 0) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    _hold->stop();
    const int from = _pressed;
    // The state is cleared before any hook runs, so a hook sees the gesture as finished.
    _pressed = -1;
    if (_dragging) {
        _dragging = false;
        const int over = _hooks.indexAt ? _hooks.indexAt(mouse->globalPosition().toPoint()) : -1;
        if (over >= 0 && over != from && _hooks.move) {
            // Dropped on an item: the held one takes that item's place.
            _hooks.move(from, over > from ? over + 1 : over);
        }
        return true;
    }
    if (item != nullptr && item->rect().contains(mouse->position().toPoint()) && _hooks.tap) {
        _hooks.tap(from);
    }
    return true;
}
