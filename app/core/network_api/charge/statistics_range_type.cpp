#include "app/core/network_api/charge/statistics_range_type.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_texts.h"

#include <QStringList>

namespace {

struct RangeTexts {
    const char* fullZh;
    const char* fullEn;
    const char* shortZh;
    const char* shortEn;
};

const EnumTable<StatisticsRangeType, RangeTexts>& rangeTexts() {
    static const EnumTable<StatisticsRangeType, RangeTexts> table{
        {StatisticsRangeType::all, {"全部", "all", "全部", "all"}},
        {StatisticsRangeType::day, {"日", "day", "日", "d"}},
        {StatisticsRangeType::month, {"月", "month", "月", "mo"}},
        {StatisticsRangeType::year, {"年", "year", "年", "yr"}},
        {StatisticsRangeType::custom, {"自定义", "custom", "自定义", "custom"}},
        {StatisticsRangeType::week, {"周", "week", "周", "wk"}},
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
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(QChar(' '));
}

}  // namespace

QString StatisticsRangeTypeExtension::toFullText(StatisticsRangeType range) {
    const RangeTexts* texts = rangeTexts().find(range);
    return texts ? QString::fromUtf8(LocaleMessages::isCurrentZh() ? texts->fullZh : texts->fullEn) : QString();
}

QString StatisticsRangeTypeExtension::toShortText(StatisticsRangeType range) {
    const RangeTexts* texts = rangeTexts().find(range);
    return texts ? QString::fromUtf8(LocaleMessages::isCurrentZh() ? texts->shortZh : texts->shortEn) : QString();
}

QString StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType range, ChargeKind kind, bool fullMode) {
    const QString rangeText = fullMode ? toFullText(range) : toShortText(range);
    const QString kindText = fullMode ? ChargeKindExtension::toText(kind) : ChargeKindExtension::toShortText(kind);
    return capitalizeWords(joinTexts({rangeText, kindText}));
}

QString getRangeChargeKindTitle(std::optional<StatisticsRangeType> range, ChargeKind kind) {
    const QString label = range ? StatisticsRangeTypeExtension::toChargeKindText(*range, kind) : enumName(kind);
    return label + QStringLiteral(": ");
}
