#pragma once

// Whether the tap wrappers shown in a window hear what a person does to the control inside them. A
// wrapper (a widget that runs an action when its area is clicked) around a control that takes the
// mouse press itself (a button) never hears the click; one around a control that takes the keys (a
// Tab stop of its own) never hears Enter or Space. Both look fine to a test that clicks the wrapper
// itself: only a click where the control is drawn, delivered as the window delivers it, shows it.
// Probing presses nothing: the press is let go far outside, where no control acts on it.

#include "common/ui/style/focus_ring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

namespace tap_probe {

// The widget a click on `at` (in `window`'s coordinates) lands on: the deepest one there that takes
// the mouse, as the window system's click finds it.
inline QWidget* landsOn(QWidget* window, QPoint at) {
    QWidget* hit = window->childAt(at);
    return hit != nullptr ? hit : window;
}

// A click on `widget`'s middle (or `at`, in its coordinates) as a person's, once every scroll area
// around it shows it: it goes to the widget drawn there, which may be one inside `widget` (or one
// over it), and up from it as far as nobody takes it. Answers the widget it landed on.
inline QWidget* clickAsUser(QWidget* widget, QPoint at = {}) {
    // Where things are drawn once what was made this turn is laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* above = widget->parentWidget(); above != nullptr && !above->isWindow(); above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above); area != nullptr && area->widget() != nullptr &&
                                                             area->widget()->isAncestorOf(widget)) {
            area->ensureWidgetVisible(widget, 0, 0);
        }
    }
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, at.isNull() ? widget->rect().center() : at);
    QWidget* hit = landsOn(window, inWindow);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, inWindow));
    return hit;
}

// Notes which widgets of a chain see a press, in the order it travels.
class PressTrail : public QObject {
public:
    QList<QWidget*> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            seen.append(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

// The widget that takes a press on the middle of `wrapper`, wherever it is scrolled to or whatever
// covers it now. The press is let go far away, so nothing is clicked.
inline QWidget* pressTaker(QWidget* wrapper) {
    const QPoint middle = wrapper->rect().center();
    QWidget* hit = wrapper->childAt(middle);
    hit = hit != nullptr ? hit : wrapper;
    PressTrail trail;
    for (QWidget* step = hit; step != nullptr; step = step->parentWidget()) {
        step->installEventFilter(&trail);
        if (step == wrapper) {
            break;
        }
    }
    const QPointF local = hit->mapFrom(wrapper, middle);
    QMouseEvent press(QEvent::MouseButtonPress, local, hit->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    const QPointF away(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, away, hit->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(hit, &release);
    return trail.seen.isEmpty() ? hit : trail.seen.last();
}

// A control drawn as `wrapper`'s face (at its middle, inside it) that Tab stops at, or nullptr. A
// control of its own elsewhere in the wrapper (a badge beside a row's text) has its own action.
inline QWidget* innerTabStop(QWidget* wrapper) {
    QWidget* hit = wrapper->childAt(wrapper->rect().center());
    for (QWidget* inner = hit; inner != nullptr && inner != wrapper; inner = inner->parentWidget()) {
        if (inner->isVisible() && inner->isEnabled() && (inner->focusPolicy() & Qt::TabFocus) &&
            !FocusRing::passedOverByTab(inner)) {
            return inner;
        }
    }
    return nullptr;
}

inline QString describe(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("nothing");
    }
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        text += QLatin1Char(' ') + widget->objectName();
    }
    if (!widget->accessibleName().isEmpty()) {
        text += QStringLiteral(" \"") + widget->accessibleName() + QLatin1Char('"');
    }
    return text;
}

// What swallows the taps of the wrappers shown in `root` (those `isWrapper` names): one line per
// fault, naming the wrapper, the control and whether the mouse or the keys are lost.
inline QStringList swallowedTaps(QWidget* root, const std::function<bool(QWidget*)>& isWrapper) {
    QStringList faults;
    QList<QPointer<QWidget>> wrappers;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible() && !widget->size().isEmpty() && isWrapper(widget)) {
            wrappers.append(widget);
        }
    }
    for (const QPointer<QWidget>& wrapper : wrappers) {
        if (wrapper == nullptr || !wrapper->isVisible()) {
            continue;
        }
        QWidget* taker = pressTaker(wrapper);
        if (taker != wrapper) {
            faults << QStringLiteral("%1 does not hear a click on its %2").arg(describe(wrapper), describe(taker));
        }
        if (QWidget* stop = innerTabStop(wrapper)) {
            faults << QStringLiteral("%1 does not hear the keys on its %2").arg(describe(wrapper), describe(stop));
        }
    }
    return faults;
}

}  // namespace tap_probe
