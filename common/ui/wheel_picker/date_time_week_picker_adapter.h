#pragma once

#include "common/ui/wheel_picker/wheel_picker_adapter.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The week wheel: a year column and the weeks of the value's year, counted from the year's first
// Monday ("1周 1/6-1/12"). Choosing a week gives its Monday; choosing a year keeps the month and day.
class DateTimeWeekPickerAdapter : public WheelPickerAdapter {
    Q_OBJECT
public:
    enum Column { year = 0, week = 1 };

    // A missing value is now; missing bounds are 1 January 1900 00:00 and 31 December 2100 23:59:59.
    DateTimeWeekPickerAdapter(QDateTime value, QDateTime minimum, QDateTime maximum, QString yearSuffix,
                              QString weekSuffix);

    const QDateTime& value() const { return _value; }
    int firstYear() const { return _firstYear; }

    int columnCount() const override { return 2; }
    int getLength() const override;
    QString itemText(int index) const override;
    void doShow() override;
    void doSelect(int column, int index) override;

    // The week row of a date. A date before the first Monday of its year belongs to no week of that
    // year; it shows the first row rather than none.
    static int weekRowOf(const QDateTime& date);

private:
    // Moves the value inside the bounds; true when it had to.
    bool _verificationMinMaxValue();
    int _lastYear() const;
    const QStringList& _weekLabels(int year) const;

    QDateTime _value;
    QDateTime _minimum;
    QDateTime _maximum;
    int _firstYear = 1900;
    QString _yearSuffix;
    QString _weekSuffix;
    mutable QHash<int, QStringList> _weekLabelCache;
};
