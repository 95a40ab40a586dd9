#pragma once

#include "common/ui/wheel_picker/wheel_picker_adapter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The fields a date and time wheel can show, one column each.
enum class DateTimeColumn { year, month, day, hour, minute, second };

// Which columns a date and time wheel shows, left to right.
enum class DateTimeType {
    kYMD,    // year, month, day
    kYMDHM,  // year, month, day, hour, minute
    kYM,     // year, month
    kY,      // year
    kHM,     // hour, minute
    kMDY,    // month, day, year
};

// The suffix written after the rows of each column ("年", "月", ... or "yr", "mo", ...).
using DateTimeSuffixes = QHash<DateTimeColumn, QString>;

// The wheels of a date and time. The value keeps the fields its columns do not show (the time of
// day under a date, the date under a time). Years run from the minimum's year to the maximum's; a
// choice that would pass either bound stops at it, and a day that the chosen month lacks becomes the
// month's last day.
class DateTimePickerAdapter : public WheelPickerAdapter {
    Q_OBJECT
public:
    // A missing value is now; a missing minimum 1 January 1900, a missing maximum the last second of 2100.
    DateTimePickerAdapter(DateTimeType type, QDateTime value, QDateTime minimum = {}, QDateTime maximum = {},
                          DateTimeSuffixes suffixes = {});

    static QList<DateTimeColumn> columnsOf(DateTimeType type);

    DateTimeType type() const { return _type; }
    const QList<DateTimeColumn>& columns() const { return _columns; }
    const QDateTime& value() const { return _value; }
    const QDateTime& minimum() const { return _minimum; }
    const QDateTime& maximum() const { return _maximum; }

    int columnCount() const override { return int(_columns.size()); }
    // The year column is half as wide again as the others.
    double columnWeight(int column) const override;
    int getLength() const override;
    QString itemText(int index) const override;
    void doShow() override;
    void doSelect(int column, int index) override;

private:
    DateTimeColumn _kindOf(int column) const { return _columns.at(column); }
    // Moves the value inside the bounds; true when it had to.
    bool _clamp();

    DateTimeType _type;
    QList<DateTimeColumn> _columns;
    QDateTime _value;
    QDateTime _minimum;
    QDateTime _maximum;
    DateTimeSuffixes _suffixes;
};
