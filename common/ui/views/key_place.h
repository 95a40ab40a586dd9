#pragma once

#include <QList>
#include <QPointer>

class QWidget;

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

private:
    QPointer<QWidget> _scope;
    QPointer<QWidget> _control;
    int _index = -1;
};
