#include "common/ui/style/key_place.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Hidden on purpose (itself or a parent up to the scope): a control only waiting for its first show
// after being laid out still counts.
bool hiddenBelow(const QWidget* widget, const QWidget* scope) {
    for (const QWidget* at = widget; at != nullptr && at != scope; at = at->parentWidget()) {
        if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QList<QWidget*> KeyPlace::stopsIn(const QWidget* scope) {
    QList<QWidget*> stops;
    if (scope == nullptr) {
        return stops;
    }
    // The focus chain is the Tab order; it runs through the whole window and back.
    QWidget* at = scope->nextInFocusChain();
    for (int guard = 0; at != nullptr && at != scope && guard < 100000; ++guard, at = at->nextInFocusChain()) {
        if (scope->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) != 0 && at->isEnabled() &&
            at->focusProxy() == nullptr && !hiddenBelow(at, scope)) {
            stops.append(at);
        }
    }
    return stops;
}

KeyPlace KeyPlace::in(QWidget* scope) {
    return of(scope != nullptr ? scope->window()->focusWidget() : nullptr, scope);
}

KeyPlace KeyPlace::of(QWidget* control, QWidget* scope) {
    KeyPlace place;
    if (control == nullptr || scope == nullptr || (control != scope && !scope->isAncestorOf(control))) {
        return place;
    }
    place._scope = scope;
    place._control = control;
    place._index = std::max(0, int(stopsIn(scope).indexOf(control)));
    return place;
}

bool KeyPlace::typesText(const QWidget* widget) {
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

void KeyPlace::giveKeysTo(QWidget* control, Qt::FocusReason reason) {
    if (control == nullptr) {
        return;
    }
    QList<QWidget*> waiting;
    for (QWidget* at = control; at != nullptr && !at->isVisible() && !at->isWindow(); at = at->parentWidget()) {
        if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            waiting.clear();
            break;
        }
        waiting.prepend(at);
    }
    if (!waiting.isEmpty() && waiting.front()->parentWidget() != nullptr && waiting.front()->parentWidget()->isVisible()) {
        waiting.front()->show();
    }
    control->setFocus(reason);
    bringIntoView(control);
}

void KeyPlace::bringIntoView(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    const auto show = [](QWidget* widget) {
        // The sizes of rows made anew this turn, and the areas' ranges, are set as Qt lays out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget* above = widget->parentWidget(); above != nullptr && !above->isWindow();
             above = above->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(above);
                area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(widget)) {
                area->ensureWidgetVisible(widget);
            }
        }
    };
    show(control);
    QTimer::singleShot(0, control, [control, show] {
        if (control->window()->focusWidget() == control && control->isVisible()) {
            show(control);
        }
    });
}

bool KeyPlace::restore(Qt::FocusReason reason) const {
    if (_scope == nullptr || _index < 0 || hiddenBelow(_scope, nullptr)) {
        return false;
    }
    // The control itself when it is still there (a field above the rebuilt rows, the opener of a page
    // that closed).
    if (_control != nullptr && (_control == _scope || _scope->isAncestorOf(_control)) && !hiddenBelow(_control, _scope) &&
        _control->isEnabled() && _control->focusPolicy() != Qt::NoFocus) {
        giveKeysTo(_control, reason);
        return true;
    }
    const QList<QWidget*> stops = stopsIn(_scope);
    if (stops.isEmpty()) {
        return false;
    }
    giveKeysTo(stops.at(std::min<qsizetype>(_index, stops.size() - 1)), reason);
    return true;
}

void KeyPlace::followInTabOrder(QWidget* anchor, QWidget* part, bool anchorItself) {
    if (anchor == nullptr || part == nullptr || anchor == part || anchor->window() != part->window() ||
        part->isAncestorOf(anchor)) {
        return;
    }
    // The part's widgets in their Tab order, starting with the part.
    QList<QWidget*> moving{part};
    for (QWidget* at = part->nextInFocusChain(); at != part; at = at->nextInFocusChain()) {
        if (part->isAncestorOf(at)) {
            moving.append(at);
        }
    }
    // After the anchor's own last widget (its widgets need not follow each other: some made later
    // came last into the window's order). A see-through decoration laid over a control (the focus
    // ring) never takes the keys and has no place that counts.
    QWidget* previous = anchor;
    for (QWidget* at = anchor->nextInFocusChain(); !anchorItself && at != anchor; at = at->nextInFocusChain()) {
        const bool decoration = at->focusPolicy() == Qt::NoFocus && at->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (anchor->isAncestorOf(at) && at != part && !part->isAncestorOf(at) && !decoration) {
            previous = at;
        }
    }
    for (QWidget* widget : moving) {
        // One whose proxy takes its keys goes with its proxy.
        if (widget->focusProxy() != nullptr) {
            continue;
        }
        // Qt orders only widgets that take the focus: each takes it for the move.
        const Qt::FocusPolicy before = previous->focusPolicy();
        const Qt::FocusPolicy own = widget->focusPolicy();
        previous->setFocusPolicy(Qt::FocusPolicy(before | Qt::TabFocus));
        widget->setFocusPolicy(Qt::FocusPolicy(own | Qt::TabFocus));
        QWidget::setTabOrder(previous, widget);
        previous->setFocusPolicy(before);
        widget->setFocusPolicy(own);
        previous = widget;
    }
}
