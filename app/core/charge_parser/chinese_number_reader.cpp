#include "app/core/charge_parser/chinese_number_reader.h"

#include "app/core/charge_parser/charge_amount_limit.h"
#include "app/core/charge_parser/ledger_text_log.h"

#include <QHash>

#include <array>
#include <stdexcept>

namespace {

// 10^-places.
Decimal tenth(int places) {
    return Decimal::fromUnits(1, places);
}

const QHash<QChar, Decimal>& fractionMarks() {
    static const QHash<QChar, Decimal> marks{
        {u'.', Decimal(1)}, {u'点', Decimal(1)}, {u'元', Decimal(1)}, {u'块', Decimal(1)}};
    return marks;
}

// The units, fraction marks included.
const QHash<QChar, Decimal>& numberLevels() {
    static const QHash<QChar, Decimal> levels = [] {
        QHash<QChar, Decimal> map{
            {u'分', tenth(2)},        {u'角', tenth(1)},        {u'毛', tenth(1)},          {u'十', Decimal(10)},
            {u'百', Decimal(100)},    {u'千', Decimal(1000)},   {u'万', Decimal(10000)},    {u'亿', Decimal(100000000)},
        };
        map.insert(fractionMarks());
        return map;
    }();
    return levels;
}

const QHash<QChar, int>& numerals() {
    static const QHash<QChar, int> map{{u'零', 0}, {u'一', 1}, {u'二', 2}, {u'三', 3}, {u'四', 4},
                                       {u'五', 5}, {u'六', 6}, {u'七', 7}, {u'八', 8}, {u'九', 9}};
    return map;
}

// A digit's value: ASCII digits and the numerals 零 to 九.
std::optional<int> digitOf(QChar c) {
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    const auto found = numerals().constFind(c);
    return found == numerals().constEnd() ? std::nullopt : std::optional<int>(*found);
}

enum class ChineseSegmentPart { integer, fraction };

// One part between the big units and the fraction mark. Each numeral followed by a unit counts that
// many units; a numeral after a unit counts a tenth of it (三百五 is 350; in a fraction part every
// numeral is the next decimal place); numerals without a unit before them are plain digits. In an
// integer part 零 ends the unit, so what follows is units again (一千零五 is 1005).
Decimal readChineseSegment(QStringView text, ChineseSegmentPart part) {
    const qsizetype n = text.size();
    std::optional<Decimal> lastLevel;
    if (part == ChineseSegmentPart::fraction) {
        lastLevel = Decimal(1);
    }
    QString digits;
    Decimal sum;
    qsizetype j = 0;
    int steps = 0;
    while (j < n) {
        // A character outside the tables makes no progress: the part reads as 0.
        if (++steps >= 2 * n) {
            return Decimal();
        }
        const std::optional<int> digit = digitOf(text[j]);
        if (digit) {
            ++j;
        }
        const auto level = j < n ? numberLevels().constFind(text[j]) : numberLevels().constEnd();
        if (level != numberLevels().constEnd()) {
            sum += Decimal(digit.value_or(1)) * *level;
            lastLevel = *level;
            ++j;
        } else if (digit) {
            if (part == ChineseSegmentPart::integer && *digit == 0 && text[j - 1] == u'零' && lastLevel) {
                lastLevel.reset();
            } else if (lastLevel) {
                lastLevel = *lastLevel * tenth(1);
                sum += Decimal(*digit) * *lastLevel;
            } else {
                digits += QChar(u'0' + *digit);
            }
        }
    }
    if (!digits.isEmpty()) {
        sum += Decimal::parse(QStringView(digits)).value_or(Decimal());
    }
    if (sum.isNegative() || sum > Decimal(9999)) {
        logLedgerText(QStringLiteral("chineseSegmentParse: %1 <- %2").arg(sum.toString(), digits));
    }
    return sum;
}

// Departure: one numeral 1 to 9 alone after 万 or 亿 counts in the next lower unit (一万二 and 1万2 are 12000),
// not as units: that would make them a wrong amount of 10002.
std::optional<Decimal> readSingleNumeralAfter(QStringView rest, const Decimal& bigUnit) {
    if (rest.size() != 1) {
        return std::nullopt;
    }
    const std::optional<int> digit = digitOf(rest.front());
    if (!digit || *digit == 0) {
        return std::nullopt;
    }
    return Decimal(*digit) * bigUnit * tenth(1);
}

struct ChineseBigUnit {
    QChar mark;
    Decimal unit;
};

// Departure: what stands before 亿 is a number of its own, 万 and all, not read without its 万: that would make
// 十二万亿 (twelve trillion) a wrong amount.
const std::array<ChineseBigUnit, 2>& chineseBigUnits() {
    // 亿 before 万: what follows 亿 may hold 万 again (一亿二千万).
    static const std::array<ChineseBigUnit, 2> units{ChineseBigUnit{QChar(u'亿'), Decimal(100000000)},
                                                      ChineseBigUnit{QChar(u'万'), Decimal(10000)}};
    return units;
}

// `text` read with the big units from `units[from]` on; below them the fraction mark and the part.
// `unitAbove` is the big unit `text` follows, for a part that is one numeral alone (一万二块五).
Decimal readChineseAmountFrom(QStringView text, std::size_t from, std::optional<Decimal> unitAbove = std::nullopt) {
    const auto& units = chineseBigUnits();
    for (std::size_t i = from; i < units.size(); ++i) {
        const qsizetype at = text.indexOf(units[i].mark);
        if (at < 0) {
            continue;
        }
        const Decimal high = readChineseAmountFrom(text.first(at), i + 1) * units[i].unit;
        QStringView rest = text.sliced(at + 1);
        // Anything after a second mark of the same unit is dropped.
        if (const qsizetype again = rest.indexOf(units[i].mark); again >= 0) {
            rest = rest.first(again);
        }
        return high + readChineseAmountFrom(rest, i + 1, units[i].unit);
    }
    // The first fraction mark found, in the order ".", 点, 元, 块.
    Decimal total;
    for (const QChar mark : {QChar(u'.'), QChar(u'点'), QChar(u'元'), QChar(u'块')}) {
        const qsizetype at = text.indexOf(mark);
        if (at < 0) {
            continue;
        }
        QStringView fraction = text.sliced(at + 1);
        if (const qsizetype next = fraction.indexOf(mark); next >= 0) {
            fraction = fraction.first(next);
        }
        total += readChineseSegment(fraction, ChineseSegmentPart::fraction);
        text = text.first(at);
        break;
    }
    if (unitAbove) {
        if (const std::optional<Decimal> single = readSingleNumeralAfter(text, *unitAbove)) {
            return total + *single;
        }
    }
    return total + readChineseSegment(text, ChineseSegmentPart::integer);
}

std::optional<Decimal> readChineseAmount(QStringView text) {
    return readChineseAmountFrom(text, 0);
}

}  // namespace

std::optional<Decimal> ChineseNumberReader::read(QStringView text, const QStringList& currencyNames) {
    for (const QString& name : currencyNames) {
        if (text.endsWith(name)) {
            text = text.chopped(name.size()).trimmed();
            break;
        }
    }
    std::optional<Decimal> amount;
    try {
        amount = isPureNumber(text) ? Decimal::parse(text) : readChineseAmount(text);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    if (!amount || !ChargeAmountLimit::accepts(*amount)) {
        return std::nullopt;
    }
    return amount->normalized();
}

bool ChineseNumberReader::isMoneyCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || isChineseNumberCharacter(c);
}

bool ChineseNumberReader::isChineseNumberCharacter(QChar c) {
    return numerals().contains(c) || numberLevels().contains(c);
}

bool ChineseNumberReader::isPureNumber(QStringView text) {
    for (const QChar c : text) {
        if (c != u'.' && (c < u'0' || c > u'9')) {
            return false;
        }
    }
    return true;
}
