#pragma once

#include <QString>

#include <optional>

// One selectable zone of the time-zone picker: a row of the table, or a whole hour that no row has.
class TimeZoneItem {
public:
    TimeZoneItem(int offset, QString name, std::optional<QString> cities = std::nullopt,
                 std::optional<QString> nameCn = std::nullopt, std::optional<QString> nameEn = std::nullopt);

    int offset;                     // minutes east of UTC
    QString name;                   // the display name in the language of the list's making
    std::optional<QString> cities;  // "北京，重庆，..."
    std::optional<QString> nameCn;
    std::optional<QString> nameEn;

    // The offset text ("+08:00") computed when the item is made; it does not follow later changes
    // of `offset`.
    const QString& timeZoneText() const { return _timeZoneText; }

    bool operator==(const TimeZoneItem&) const = default;

private:
    QString _timeZoneText;
};
