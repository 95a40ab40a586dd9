/*
 * Makes a group of widgets a single Tab stop whose members are reached with the arrows, Home and
 * End. setMembers() installs the event filter and chooses the stop; the filter then turns a key
 * press into a step of neighbour() over the members' boxes and moves the focus there. Focus that
 * arrives in another way moves the stop too. To replace widgets that hold the keys, call
 * noteKeys() while the old ones exist and setMembers() afterwards, which gives the keys back at
 * the same index.
 */
#include "common/ui/views/arrow_keys.h"

#include "common/ui/style/key_place.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Whether the keys are on `widget` in its window, active or not (a picker's window may be in front).
bool holdsKeys(const QWidget* widget) {
    return widget != nullptr && widget->window()->focusWidget() == widget;
}

}  // namespace

ArrowKeys::ArrowKeys(QWidget* owner) : QObject(owner) {}

bool ArrowKeys::isArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
           key == Qt::Key_Home || key == Qt::Key_End;
}

int ArrowKeys::neighbour(const QList<QRect>& boxes, int from, int key) {
    const int count = int(boxes.size());
    // An unknown start, such as the -1 of a member that is not among the shown ones, leads to the
    // first box, or to -1 when there is none.
    if (from < 0 || from >= count) {
        return count > 0 ? 0 : -1;
    }
    switch (key) {
    case Qt::Key_Left:
        // Left and right follow the list and not the positions, so they run on from the end of one
        // row to the next.
        return from > 0 ? from - 1 : -1;
    case Qt::Key_Right:
        return from + 1 < count ? from + 1 : -1;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return -1;
    }
    // The nearest row in that direction first, then the box closest beside the one left.
    const QRect here = boxes.at(from);
    const bool up = key == Qt::Key_Up;
    int best = -1;
    long bestRow = std::numeric_limits<long>::max();
    long bestSide = std::numeric_limits<long>::max();
    for (int i = 0; i < count; ++i) {
        const QRect box = boxes.at(i);
        // A centre must lie past this box's edge, so row mates of slightly different height do not
        // count: with a bottom of 39, a centre at 45 is below and one at 30 is not.
        const bool beyond = up ? box.center().y() < here.top() : box.center().y() > here.bottom();
        if (i == from || !beyond) {
            continue;
        }
        const long row = std::labs(long(box.center().y()) - here.center().y());
        const long side = std::labs(long(box.center().x()) - here.center().x());
        if (row < bestRow || (row == bestRow && side < bestSide)) {
            best = i;
            bestRow = row;
            bestSide = side;
        }
    }
    if (best < 0) {
        return -1;
    }
    // Among the boxes of that row (their centres may differ a little), the one closest beside.
    const int rowY = boxes.at(best).center().y();
    // For example, from a centre at x 100, a box centred at (300, 60) wins the first pass over one
    // at (100, 62) by its smaller row distance; the second spans y 60 and is 0 instead of 200
    // aside, so it is taken here.
    for (int i = 0; i < count; ++i) {
        const QRect box = boxes.at(i);
        const bool sameRow = box.top() <= rowY && rowY <= box.bottom();
        const long side = std::labs(long(box.center().x()) - here.center().x());
        if (i != from && sameRow && side < bestSide) {
            best = i;
            bestSide = side;
        }
    }
    return best;
}

// Keeps the index and not the widget, which may be gone when setMembers() runs. Clearing the focus
// keeps Qt from passing it to another widget when the member is hidden.
void ArrowKeys::noteKeys() {
    for (qsizetype i = 0; i < _members.size(); ++i) {
        if (holdsKeys(_members.at(i))) {
            _keysAt = i;
            _members.at(i)->clearFocus();
            return;
        }
    }
}

void ArrowKeys::setMembers(const QList<QWidget*>& members, QWidget* current) {
    // The place the keys had in the old group, to give them back in the new one.
    qsizetype keysAt = std::exchange(_keysAt, -1);
    QWidget* focused = nullptr;
    for (qsizetype i = 0; i < _members.size(); ++i) {
        QWidget* member = _members.at(i);
        // A deleted member leaves a null entry that still counts, so the indices keep matching the
        // old order.
        if (member == nullptr) {
            continue;
        }
        if (holdsKeys(member)) {
            keysAt = i;
            focused = member;
        }
        member->removeEventFilter(this);
    }
    QWidget* const oldStop = _stop;
    _members.clear();
    for (QWidget* member : members) {
        _members.append(member);
        member->installEventFilter(this);
        member->setFocusPolicy(Qt::NoFocus);
    }
    QWidget* stop = nullptr;
    if (focused != nullptr && members.contains(focused)) {
        stop = focused;
    } else if (keysAt >= 0 && !members.isEmpty()) {
        // A shorter group takes its last member: keys that were at index 4 go to index 2 of three.
        stop = members.at(std::min(keysAt, members.size() - 1));
    } else if (current != nullptr && members.contains(current)) {
        stop = current;
    } else if (oldStop != nullptr && members.contains(oldStop)) {
        stop = oldStop;
    } else if (!members.isEmpty()) {
        stop = members.front();
    }
    // The loop above took the focus policy from every member, so the stop is forgotten first;
    // otherwise _makeStop() would return early for an unchanged stop and leave the group out of
    // the Tab order.
    _stop = nullptr;
    _makeStop(stop);
    // Only a group that had the keys gets them back, so a change of members does not pull the
    // focus from elsewhere.
    if (keysAt >= 0 && stop != nullptr && !holdsKeys(stop)) {
        KeyPlace::giveKeysTo(stop);
    }
}

QList<QWidget*> ArrowKeys::members() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& member : _members) {
        if (member != nullptr) {
            out.append(member);
        }
    }
    return out;
}

void ArrowKeys::_makeStop(QWidget* member) {
    if (_stop == member) {
        return;
    }
    if (_stop != nullptr) {
        _stop->setFocusPolicy(Qt::NoFocus);
    }
    _stop = member;
    if (member != nullptr) {
        member->setFocusPolicy(Qt::TabFocus);
    }
}

void ArrowKeys::_moveTo(QWidget* member) {
    _makeStop(member);
    member->setFocus(Qt::OtherFocusReason);
    // A member out of sight scrolls into it, in every scroll area around it.
    for (QWidget* parent = member->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            if (scroll->widget() != nullptr && scroll->widget()->isAncestorOf(member)) {
                scroll->ensureWidgetVisible(member, 0, 0);
            }
        }
    }
}

bool ArrowKeys::eventFilter(QObject* watched, QEvent* event) {
    auto* member = qobject_cast<QWidget*>(watched);
    if (member == nullptr) {
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // However the keys came (Tab, a click, given back), the member that has them is the stop.
        _makeStop(member);
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt may set the keypad modifier on arrow keys, so it is ignored; with Shift, Ctrl or the like
    // the key stays the member's own.
    if (!isArrowKey(key->key()) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // Steps pass over hidden and disabled members; the boxes below are built in this same order,
    // so an index means the same in both lists.
    const QList<QWidget*> shown = [this] {
        QList<QWidget*> out;
        for (QWidget* candidate : members()) {
            if (candidate->isVisible() && candidate->isEnabled()) {
                out.append(candidate);
            }
        }
        return out;
    }();
    QList<QRect> boxes;
    for (QWidget* candidate : shown) {
        // Window coordinates make members with different parents comparable.
        boxes.append(QRect(candidate->mapTo(candidate->window(), QPoint(0, 0)), candidate->size()));
    }
    const int to = neighbour(boxes, int(shown.indexOf(member)), key->key());
    if (to >= 0 && shown.at(to) != member) {
        _moveTo(shown.at(to));
    }
    // The arrows stay in the group, also at its ends: they scroll nothing behind it.
    return true;
}
