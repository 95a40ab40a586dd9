/*
 * Remembers which control inside a part of the window has the focus, and gives it back later. of()
 * records the control together with its position among the tab stops; restore() tries the control
 * first and falls back to that position. Both widgets are held weakly, so a place may outlive
 * them.
 */
#include "common/ui/style/focus_place.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool placeUsable(const QWidget* widget) {
    return widget != nullptr && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

}  // namespace

FocusPlace FocusPlace::of(QWidget* within) {
    FocusPlace place;
    if (within == nullptr) {
        return place;
    }
    // The window's own focus widget is known even while the window is inactive, unlike the
    // application's.
    QWidget* focus = within->window()->focusWidget();
    if (focus == nullptr || (focus != within && !within->isAncestorOf(focus))) {
        return place;
    }
    place._within = within;
    place._control = focus;
    // A control that is no tab stop of its own (a field behind its proxy, a page holding the keys)
    // counts as the first stop.
    place._index = std::max<qsizetype>(0, tabStops(within).indexOf(focus));
    return place;
}

QList<QWidget*> FocusPlace::tabStops(const QWidget* within) {
    QList<QWidget*> stops;
    if (within == nullptr) {
        return stops;
    }
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // start and drops widgets outside this part. The part itself is not listed.
    for (QWidget* widget = within->nextInFocusChain(); widget != nullptr && widget != within;
         widget = widget->nextInFocusChain()) {
        if (within->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->focusProxy() == nullptr && widget->isEnabled() && widget->isVisibleTo(within)) {
            stops.append(widget);
        }
    }
    return stops;
}

bool FocusPlace::typesText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        return !rich->isReadOnly();
    }
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool FocusPlace::restore(Qt::FocusReason reason) const {
    if (isEmpty() || _within == nullptr || !_within->isVisible()) {
        return false;
    }
    // The control may have been moved to another parent since, so its place inside the part is
    // checked again.
    if (placeUsable(_control) && (_control == _within || _within->isAncestorOf(_control))) {
        _control->setFocus(reason);
        return true;
    }
    const QList<QWidget*> stops = tabStops(_within);
    // A saved index of 2 needs at least three stops now; with two, the focus stays where it is.
    if (_index >= stops.size()) {
        return false;
    }
    stops.at(_index)->setFocus(reason);
    return true;
}
