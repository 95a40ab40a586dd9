#pragma once

#include <QPointer>

class QAbstractScrollArea;

// Where a scroll area stands, to put it back once its content was made anew in place (a choice that
// rebuilds a sheet's sections). Widgets just laid out show only on the next turn of the event loop,
// so a range read at once lacks them and would clamp the place back towards the top.
class ScrollPlace {
public:
    // How long after a restore the place is taken again when the content's height settles.
    static constexpr int kFollowMs = 1000;

    ScrollPlace() = default;
    static ScrollPlace of(QAbstractScrollArea* area);

    int value() const { return _value; }
    // Shows what was laid out this turn and waits only to be shown, lays the content out, then
    // scrolls back to the place taken (as far as the new content reaches).
    void restore() const;

private:
    QPointer<QAbstractScrollArea> _area;
    int _value = 0;
};
