#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Where the keys are inside a part of the window (a page, a sheet), to give them back there after
// something covered or rebuilt it: to the control itself while it is still shown, else to the control
// in its place (the same position among the part's tab stops), as a rebuild puts a new control where
// the old one stood.
class FocusPlace {
public:
    FocusPlace() = default;
    // Where the focus of `within`'s window is, when it lies inside `within`; an empty place otherwise.
    static FocusPlace of(QWidget* within);
    // The tab stops of `within` shown with it, in the order Tab goes.
    static QList<QWidget*> tabStops(const QWidget* within);
    // Whether `widget` is a field the keys type into (an editable line or text), not a control.
    static bool typesText(const QWidget* widget);

    bool isEmpty() const { return _index < 0; }
    QWidget* within() const { return _within; }
    QWidget* control() const { return _control; }

    // Gives the focus back: to the control when it is shown and enabled, else to the tab stop now at
    // its position. False when neither is there (an empty place, a part gone or hidden).
    bool restore(Qt::FocusReason reason = Qt::OtherFocusReason) const;

private:
    QPointer<QWidget> _within;
    QPointer<QWidget> _control;
    qsizetype _index = -1;
};
