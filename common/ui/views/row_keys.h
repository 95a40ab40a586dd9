#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// The keys of a list whose rows are Tab stops of their own (a chooser's rows, a picker's): Up and Down
// move among the rows, Home and End to the first and the last, and the row reached is scrolled into
// sight; Down in the field above the list (its search) goes to its first row.
class RowKeys : public QObject {
public:
    explicit RowKeys(QScrollArea* scroll);

    // The rows, top to bottom (each itself a Tab stop, or holding the one that is); rows made anew
    // replace them.
    void setRows(const QList<QWidget*>& rows);
    // A field above the list whose Down goes to the first row.
    void enterFrom(QWidget* field);
    // The Tab stop of the first row shown.
    QWidget* firstRow() const;
    // Gives the keys to `row` and scrolls it into sight.
    void giveKeysTo(QWidget* row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QScrollArea> _scroll;
    QList<QPointer<QWidget>> _rows;
    QPointer<QWidget> _field;
};
