#pragma once

#include "common/utils/money/money.h"

#include <QStringList>
#include <QStringView>

#include <optional>

// Reads the amounts of typed and spoken sentences as exact decimals: ASCII numbers ("12.5"),
// Chinese numerals with their units (二十五, 三百五, 一百二十三块四毛五, 五角三分, 五十万) and mixes of
// both (3块5). Integer parts read conventionally: 零 makes the next numeral a unit again
// (一千零五 is 1005) and a single numeral after 万 or 亿 counts in the next lower unit (一万二 is
// 12000, 三亿五 is 350000000). Without 两, financial numerals or 〇.
class ChineseNumberReader {
public:
    // The amount of `text`, after one trailing currency name of `currencyNames` (tried in order)
    // is dropped. None for nothing to read (an empty text, a bare currency name, 1.2.3) and for an
    // amount beyond the amount limit. A character outside the tables inside a Chinese numeral
    // makes that part 0, as the spoken forms it stands for cannot be read.
    static std::optional<Decimal> read(QStringView text, const QStringList& currencyNames);

    // ".", an ASCII digit, a Chinese numeral or one of its units and fraction marks.
    static bool isMoneyCharacter(QChar c);
    // A Chinese numeral or one of its units and fraction marks (no ASCII digits).
    static bool isChineseNumberCharacter(QChar c);
    // Every character is "." or an ASCII digit (true for the empty text).
    static bool isPureNumber(QStringView text);
};
