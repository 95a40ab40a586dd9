#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QEvent;
class QTimer;
class QWidget;

// The gestures of a row of items that a press-and-hold reorders: a press and release on an item is
// a tap; holding it for half a second and letting go over another item moves the held item to that
// item's place. The row's event filter hands the presses and releases of its items here.
class HoldToReorder : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Whether holding starts a drag now (a row may be locked).
        std::function<bool()> enabled = [] { return true; };
        // The item under a point of the screen, -1 for none.
        std::function<int(const QPoint& global)> indexAt;
        // The item at `from` into the gap before `to` (counted before the move).
        std::function<void(int from, int to)> move;
        std::function<void(int index)> tap;
    };

    explicit HoldToReorder(Hooks hooks, QObject* parent = nullptr);

    // A press or release on the item at `index` (the widget `item`); true when the event was used.
    bool handle(QEvent* event, int index, const QWidget* item);
    bool isDragging() const { return _dragging; }

private:
    Hooks _hooks;
    QTimer* _hold;
    int _pressed = -1;
    bool _dragging = false;
};
