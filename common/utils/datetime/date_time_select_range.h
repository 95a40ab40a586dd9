#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A selected period of the date dialogs; either end may be empty (a null QDateTime).
class DateTimeSelectRange {
public:
    DateTimeSelectRange() = default;
    DateTimeSelectRange(QDateTime begin, QDateTime end) : begin(std::move(begin)), end(std::move(end)) {}

    QDateTime begin;
    QDateTime end;

    // Inside unless begin is later than `time` or `time` later than end, to the whole second. An
    // empty begin admits every time; an empty end admits none.
    bool inRange(const QDateTime& time) const;
    void clear();
    void setOneDay(const QDateTime& time);
    // Calendar days from begin's date to end's date, both counted; absent when an end is empty.
    std::optional<double> totalDays() const;
    // "<begin> - <end>", an empty end written "null".
    QString toString() const;

    bool operator==(const DateTimeSelectRange& other) const = default;
};
