#pragma once

#include <QList>
#include <QObject>
#include <QString>

class WheelPicker;

// One row of a wheel as the picker draws it.
struct WheelItem {
    QString text;
    QString icon;
    // The row is the picker's selection of its column.
    bool selected = false;
};

// What a wheel picker shows: its columns, their rows, and what a choice means. The picker keeps the
// selected row of every column; the adapter turns them into its value and back.
//
// The picker asks about one column at a time through the column cursor: `setColumn(i)` makes the
// column after `i` current (so `setColumn(-1)` is the first column), then `getLength()` and
// `buildItem()` answer for that column.
class WheelPickerAdapter : public QObject {
    Q_OBJECT
public:
    ~WheelPickerAdapter() override;

    virtual int columnCount() const = 0;
    // The column's share of the picker's width.
    virtual double columnWeight(int column) const;

    void setColumn(int index);
    int currentColumn() const { return _column; }

    // Rows of the current column.
    virtual int getLength() const = 0;
    // Text of a row of the current column.
    virtual QString itemText(int index) const = 0;
    // The Material icon drawn before a row's text; none by default.
    virtual QString itemIcon(int index) const;
    // The row as drawn: its text, and whether it is the picker's selection of the current column.
    WheelItem buildItem(int index) const;

    // Gives the picker one selected row per column (all 0) when it has none yet.
    virtual void initSelects();
    // Sets the picker's selections from the adapter's value.
    virtual void doShow() = 0;
    // The user moved `column` to `index`; the picker has stored the index already.
    virtual void doSelect(int column, int index) = 0;

    // Tells the picker to read the columns again (lengths, selections) and redraw.
    void notifyDataChanged();

    WheelPicker* picker() const { return _picker; }
    // Internal to WheelPicker.
    void attach(WheelPicker* picker) { _picker = picker; }

Q_SIGNALS:
    void dataChanged();

protected:
    // The picker's selection of `column`, 0 without a picker.
    int selectedOf(int column) const;
    // Replaces the picker's selections (no notification).
    void setSelects(const QList<int>& selects);

private:
    WheelPicker* _picker = nullptr;
    int _column = 0;
};
