#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Keeps the keyboard's place while a part of a screen is made anew (a choice rebuilt the rows below
// it): the control that had the keys goes, and without this they would fall to whatever follows it,
// often a page's back button. Noted before the rebuild, given back after it to the control in the
// same place among the part's Tab stops.
class KeyPlace {
public:
    // Where the keys are within `scope` now; an empty place when they are elsewhere.
    static KeyPlace in(QWidget* scope);

    bool isSet() const { return _index >= 0; }
    int index() const { return _index; }
    // Gives the keys to the control in the same place of the rebuilt scope (the last one, when there
    // are fewer now), or back to the control noted when it is still there. An empty place changes
    // nothing.
    void restore() const;

    // The Tab stops of `scope` in Tab order; controls not shown yet count, hidden ones do not.
    static QList<QWidget*> stopsIn(const QWidget* scope);
    // Gives the keys to `control` at once. One laid out a moment ago shows only from the next turn of
    // the event loop, and Qt holds the keys back from a control not shown yet, so that anything
    // asking meanwhile sees nobody holding them: it is shown now (unless hidden on purpose).
    static void giveKeysTo(QWidget* control);
    // Puts `part` and everything in it right after `anchor` and everything in that, in the window's Tab
    // order, keeping their own order. A part made anew comes last into its window's Tab order, however
    // far up the window it lies; this puts it back in its place. Both in one window.
    static void followInTabOrder(QWidget* anchor, QWidget* part);

private:
    QPointer<QWidget> _scope;
    QPointer<QWidget> _control;
    int _index = -1;
};
