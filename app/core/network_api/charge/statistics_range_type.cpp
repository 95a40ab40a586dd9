/*
 * Builds the labels of a statistics range, alone or joined with a charge kind. One static table
 * holds a full and a brief text reference for each range; toFullText and toShortText each pick one
 * and resolve it through S::current(). toChargeKindText joins the range's text with the kind's
 * text of the same length, and getRangeChargeKindTitle adds a colon to make a heading.
 */
#include "app/core/network_api/charge/statistics_range_type.h"

#include "app/generated/l10n.h"
#include "common/utils/locale/locale_texts.h"

#include <QStringList>

namespace {

struct RangeTexts {
    S::Text full;
    S::Text brief;
};

// The table is built on the first call and then shared, so the returned reference stays valid.
const EnumTable<StatisticsRangeType, RangeTexts>& rangeTexts() {
    static const EnumTable<StatisticsRangeType, RangeTexts> table{
        {StatisticsRangeType::all, {&S::statisticsRangeAll, &S::statisticsRangeAllShort}},
        {StatisticsRangeType::day, {&S::statisticsRangeDay, &S::statisticsRangeDayShort}},
        {StatisticsRangeType::month, {&S::statisticsRangeMonth, &S::statisticsRangeMonthShort}},
        {StatisticsRangeType::year, {&S::statisticsRangeYear, &S::statisticsRangeYearShort}},
        {StatisticsRangeType::custom, {&S::statisticsRangeCustom, &S::statisticsRangeCustomShort}},
        {StatisticsRangeType::week, {&S::statisticsRangeWeek, &S::statisticsRangeWeekShort}},
    };
    return table;
}

// Every blank-separated word with its first character upper-cased and the rest lower-cased.
QString capitalizeWords(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return text;
    }
    QStringList words = text.split(QChar(' '));
    for (QString& word : words) {
        if (!word.isEmpty()) {
            // "this MONTH" becomes "This Month". Empty words, which come from repeated blanks, are
            // left in the list so that the join restores the same spacing.
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(QChar(' '));
}

}  // namespace

QString StatisticsRangeTypeExtension::toFullText(StatisticsRangeType range) {
    const RangeTexts* texts = rangeTexts().find(range);
    // A range without a row gives an empty string, unlike ChargeKindExtension::toText, which falls
    // back on the enum's name.
    return texts ? S::current()->text(texts->full) : QString();
}

QString StatisticsRangeTypeExtension::toShortText(StatisticsRangeType range) {
    const RangeTexts* texts = rangeTexts().find(range);
    return texts ? S::current()->text(texts->brief) : QString();
}

QString StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType range, ChargeKind kind, bool fullMode) {
    const QString rangeText = fullMode ? toFullText(range) : toShortText(range);
    const QString kindText = fullMode ? ChargeKindExtension::toText(kind) : ChargeKindExtension::toShortText(kind);
    return capitalizeWords(joinTexts({rangeText, kindText}));
}

QString getRangeChargeKindTitle(std::optional<StatisticsRangeType> range, ChargeKind kind) {
    // Without a range the label is the kind's enum name, giving for example "expense: ", neither
    // translated nor capitalised.
    const QString label = range ? StatisticsRangeTypeExtension::toChargeKindText(*range, kind) : enumName(kind);
    return label + QStringLiteral(": ");
}
