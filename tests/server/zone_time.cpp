/*
 * Turns times into texts and days, and reads them back. Readers collect the numbers with numbersIn
 * and let QDate and QTime judge them; writers shift the UTC time by a fixed offset and format the
 * result as it stands.
 */
#include "tests/server/zone_time.h"

#include <QTimeZone>

#include <vector>

namespace qbtest::zone_time {

namespace {

// -1 means that no number is being read. The loop takes one step past the end and sees a space
// there, which closes a last number: "2024-05-02" gives 2024, 5, 2. A number above 100000 voids
// the whole text, long before `current` could overflow.
std::vector<int> numbersIn(const std::string& text, std::size_t most) {
    std::vector<int> numbers;
    long long current = -1;
    for (std::size_t i = 0; i <= text.size() && numbers.size() < most; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c >= '0' && c <= '9') {
            current = (current < 0 ? 0 : current) * 10 + (c - '0');
            if (current > 100000) {
                return {};
            }
        } else if (current >= 0) {
            numbers.push_back(static_cast<int>(current));
            current = -1;
        }
    }
    return numbers;
}

}  // namespace

std::string zone8Text(const QDateTime& utc) {
    return utc.toUTC().addSecs(kServerOffsetMinutes * 60).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
}

std::optional<QDateTime> fromZone8Text(const std::string& text) {
    const std::vector<int> n = numbersIn(text, 6);
    if (n.size() < 3) {
        return std::nullopt;
    }
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n.size() > 3 ? n[3] : 0, n.size() > 4 ? n[4] : 0, n.size() > 5 ? n[5] : 0);
    // Years below 1000 are refused, so a short year such as "24/05/02" is not read as the year 24.
    if (!date.isValid() || !time.isValid() || n[0] < 1000) {
        return std::nullopt;
    }
    // The wall clock read as UTC, then moved back by the server's offset.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-kServerOffsetMinutes * 60);
}

QDate dayAt(const QDateTime& utc, int offsetMinutes) {
    return utc.toUTC().addSecs(static_cast<qint64>(offsetMinutes) * 60).date();
}

std::string dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
}

std::optional<QDate> parseDay(const std::string& text) {
    const std::vector<int> n = numbersIn(text, 3);
    if (n.size() < 3) {
        return std::nullopt;
    }
    const QDate date(n[0], n[1], n[2]);
    if (!date.isValid() || n[0] < 1000) {
        return std::nullopt;
    }
    return date;
}

qint64 epochMs(const QDateTime& utc) {
    return utc.toMSecsSinceEpoch();
}

}  // namespace qbtest::zone_time
