#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Where the keys are inside a part of the window (a page, a sheet, a group of rows), to give them back
// there after something covered or rebuilt it: the control that had the keys may be gone, and without
// this they would fall to whatever follows it, often a page's back button. Given back to the control
// itself while it is still there, else to the control in its place among the part's Tab stops, as a
// rebuild puts a new control where the old one stood.
class KeyPlace {
public:
    KeyPlace() = default;
    // Where the keys of `scope`'s window are now, when they lie inside `scope`; an empty place
    // otherwise. A control that is no Tab stop of its own (a field behind its proxy, a page holding the
    // keys) counts as the first stop.
    static KeyPlace in(QWidget* scope);
    // The place of `control` inside `scope`, wherever the keys are now; an empty place when it is
    // not inside it.
    static KeyPlace of(QWidget* control, QWidget* scope);

    bool isSet() const { return _index >= 0; }
    int index() const { return _index; }
    QWidget* scope() const { return _scope; }
    QWidget* control() const { return _control; }

    // Gives the keys back: to the control noted when it is still there, else to the control in the
    // same place of the scope (the last one, when there are fewer now). False when nothing took them
    // (an empty place, a scope gone or hidden, no stop left).
    bool restore(Qt::FocusReason reason = Qt::OtherFocusReason) const;

    // The Tab stops of `scope` in Tab order; controls not shown yet count, hidden ones do not.
    static QList<QWidget*> stopsIn(const QWidget* scope);
    // Whether `widget` is a field the keys type into (an editable line or text), not a control.
    static bool typesText(const QWidget* widget);
    // Gives the keys to `control` at once. One laid out a moment ago shows only from the next turn of
    // the event loop, and Qt holds the keys back from a control not shown yet, so that anything
    // asking meanwhile sees nobody holding them: it is shown now (unless hidden on purpose).
    // The control is brought into view in every scroll area around it (see `bringIntoView`).
    static void giveKeysTo(QWidget* control, Qt::FocusReason reason = Qt::OtherFocusReason);
    // Scrolls every scroll area around `control` so that it is in sight, now and once more after this
    // turn of the event loop, while it still has the keys: rows made anew (a page rebuilt while it
    // was covered) are laid out, and the area's range set, only as the turn's events run.
    static void bringIntoView(QWidget* control);
    // Puts `part` and everything in it right after `anchor` and everything in that, in the window's Tab
    // order, keeping their own order. A part made anew comes last into its window's Tab order, however
    // far up the window it lies; this puts it back in its place. Both in one window. With
    // `anchorItself`, right after the anchor alone, before what it holds: the first control made anew
    // inside a container that stayed.
    static void followInTabOrder(QWidget* anchor, QWidget* part, bool anchorItself = false);

private:
    QPointer<QWidget> _scope;
    QPointer<QWidget> _control;
    int _index = -1;
};
