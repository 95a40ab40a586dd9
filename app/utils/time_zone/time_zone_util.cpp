/*
 * Turns minute offsets into texts and looks up names and places for them in a table held as a
 * resource. The offset text is the key: format makes it with toText, and rowsOf compares it with
 * each row's own text, so both must be spelled alike. The table is loaded at first use and shared
 * by the lookups and the full list, while the language is asked for again at each call.
 */
#include "app/utils/time_zone/time_zone_util.h"

#include "app/utils/time_zone/time_zone_table_row.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>

#include <fmt/printf.h>

namespace {

const char* const kTableResource = ":/app/utils/time_zone/time_zone_table.json";

// not a catalogue text: the suffix of the time-zone table's own Chinese names.
const QString kSuffixCn = QStringLiteral("标准时间");
const QString kSuffixEn = QStringLiteral("Standard Time");

QList<TimeZoneTableRow> readTable() {
    QFile file(QString::fromLatin1(kTableResource));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("TimeZoneUtil: the time-zone table is not compiled in"));
        return {};
    }
    const QByteArray text = file.readAll();
    QList<TimeZoneTableRow> rows;
    try {
        for (const auto& row : nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size())) {
            rows.append(TimeZoneTableRow::fromMap(row));
        }
    } catch (const std::exception& error) {
        // The table is constant; a broken one is a defect of the build.
        Log::e(QStringLiteral("TimeZoneUtil: unreadable time-zone table: ") + QString::fromUtf8(error.what()));
        // Rows read before the faulty one are dropped too, so the table counts whole or not at
        // all.
        return {};
    }
    return rows;
}

// The constant table, read once.
const QList<TimeZoneTableRow>& timeZoneNames() {
    // A failed read is kept as well: the list stays empty for the life of the process, lookups
    // find nothing, and getAllTimeZoneList gives just the 25 whole hours.
    static const QList<TimeZoneTableRow> rows = readTable();
    return rows;
}

QList<TimeZoneTableRow> rowsOf(const QString& timeZoneText) {
    QList<TimeZoneTableRow> matching;
    for (const TimeZoneTableRow& row : timeZoneNames()) {
        if (row.timeZone() == timeZoneText) {
            matching.append(row);
        }
    }
    return matching;
}

// Falls back from the wanted language to the other one, and to the offset text when the row has
// neither name.
QString displayName(const TimeZoneTableRow& row, bool zh) {
    const std::optional<QString>& preferred = zh ? row.nameCn() : row.nameEn();
    return preferred ? *preferred : row.nameCn().value_or(row.nameEn().value_or(row.timeZone()));
}

QString listSeparator(bool zh) {
    return zh ? QStringLiteral("，") : QStringLiteral(", ");
}

// A text that does not parse counts as offset 0, which lists its row among those of UTC.
int offsetOf(const TimeZoneTableRow& row) {
    const auto duration = DateTimeUtil::parseDuration(row.timeZone());
    return duration ? int(std::chrono::duration_cast<std::chrono::minutes>(*duration).count()) : 0;
}

}  // namespace

// The sign is taken from the whole offset, not from the hours, so -30 gives "-00:30"; -210 has
// magnitude 210, hence 3 and 30, and gives "-03:30".
QString TimeZoneUtil::toText(std::optional<int> minutes) {
    const int offset = minutes.value_or(kDefaultOffset);
    const qint64 magnitude = std::abs(qint64(offset));  // no overflow for the smallest int
    return QString::fromStdString(
        fmt::sprintf("%s%02d:%02d", offset < 0 ? "-" : "+", magnitude / 60, magnitude % 60));
}

QString TimeZoneUtil::format(std::optional<int> minutes, TimeZoneFormat parts) {
    const QString text = toText(minutes);
    QString result = QStringLiteral("UTC") + text;
    if (parts.withName) {
        // An offset that no row has adds neither a name nor its line break.
        if (const auto name = getTimeZoneName(text)) {
            result += QStringLiteral("\r\n") + *name;
        }
    }
    if (parts.withCities) {
        const QString cities = getTimeZoneCities(text);
        if (!cities.isEmpty()) {
            result += QStringLiteral("\r\n") + cities;
        }
    }
    return result;
}

std::optional<QString> TimeZoneUtil::getTimeZoneName(const QString& timeZoneText) {
    const QList<TimeZoneTableRow> rows = rowsOf(timeZoneText);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const bool zh = LocaleUtil::isZH();
    if (rows.size() == 1) {
        return displayName(rows.first(), zh);
    }
    QStringList names;
    for (const TimeZoneTableRow& row : rows) {
        // simplified: "Pacific Standard Time (Mexico)" leaves no double blank behind.
        names.append(displayName(row, zh).remove(kSuffixCn).remove(kSuffixEn).simplified());
    }
    return joinTexts({names.join(listSeparator(zh)), zh ? kSuffixCn : kSuffixEn});
}

QString TimeZoneUtil::getTimeZoneCities(const QString& timeZoneText) {
    QStringList pieces;
    for (const TimeZoneTableRow& row : rowsOf(timeZoneText)) {
        // A row without places is passed over, so it leaves no empty piece between separators.
        if (!row.cities()) {
            continue;
        }
        for (const QString& piece : row.cities()->split(QLatin1Char(','))) {
            if (const QString place = piece.trimmed(); !place.isEmpty()) {
                pieces.append(place);
            }
        }
    }
    return pieces.join(listSeparator(LocaleUtil::isZH()));
}

QList<TimeZoneItem> TimeZoneUtil::getAllTimeZoneList() {
    const bool zh = LocaleUtil::isZH();
    QList<TimeZoneItem> items;
    std::set<int> offsets;
    for (const TimeZoneTableRow& row : timeZoneNames()) {
        const int offset = offsetOf(row);
        // Rows that share an offset leave one entry here; the set only tells which whole hours are
        // already covered.
        offsets.insert(offset);
        // A name missing in the current language gives way to the offset text here, not to the
        // other language as in displayName.
        const std::optional<QString>& preferred = zh ? row.nameCn() : row.nameEn();
        items.append(TimeZoneItem(offset, preferred.value_or(row.timeZone()), row.cities(), row.nameCn(), row.nameEn()));
    }
    bool added = false;
    for (int hour = -720; hour <= 720; hour += 60) {
        if (!offsets.contains(hour)) {
            // An added hour has no names or places of its own; its display name is the plain text,
            // such as "UTC-12:00" for -720.
            items.append(TimeZoneItem(hour, format(hour)));
            added = true;
        }
    }
    if (added) {
        // The missing hours were appended behind the last row, so they have to be moved into
        // place; a sort that is not stable could shuffle rows of equal offset.
        std::stable_sort(items.begin(), items.end(),
                         [](const TimeZoneItem& a, const TimeZoneItem& b) { return a.offset < b.offset; });
    }
    return items;
}
