/*
 * Turns the stored charge preferences into values that can be used directly, filling in what is
 * unset or out of range. The statistics range is kept as a plain integer, and one shared bounds
 * check maps it to an enum value for the getters and the description text. The order of the option
 * rows is completed from the enum's own list, and a separate step applies a move to such a list in
 * place. The record passed in is only read.
 */
#include "app/core/model/chat/charge_global_option.h"

#include "app/generated/l10n.h"

QB_RECORD_IMPL(ChargeGlobalOption, CHARGE_GLOBAL_OPTION_FIELDS)

namespace {

constexpr qint64 kRangeOff = -1;
constexpr qint64 kRangeMonth = 2;  // StatisticsRangeType::month

// The bounds are checked before indexing, so an unset, negative or too large number comes back
// empty and each caller picks its own fallback.
std::optional<StatisticsRangeType> rangeAt(std::optional<qint64> range) {
    const auto& values = EnumNames<StatisticsRangeType>::values();
    if (!range || *range < 0 || *range >= qint64(values.size())) {
        return std::nullopt;
    }
    return values[std::size_t(*range)];
}

}  // namespace

ChargeGlobalOption defaultChargeGlobalOption() {
    return ChargeGlobalOption();
}

bool ChargeGlobalOptionExtension::isHideCategoryQuickBar(const ChargeGlobalOption& option) {
    return option.hideCategoryQuickBar().value_or(false);
}

bool ChargeGlobalOptionExtension::isNoAutoEnterLastFamily(const ChargeGlobalOption& option) {
    return option.noAutoEnterLastFamily().value_or(false);
}

QList<ChargePanelAboveOption> ChargeGlobalOptionExtension::getChargeAboveOptionsSort(const ChargeGlobalOption& option,
                                                                                    bool hasLocationOption) {
    QList<ChargePanelAboveOption> result;
    // Stored rows go in first so the user's order wins; the next loop appends the enum values
    // still absent. With rows A, B, C and a stored order of C, A the result is C, A, B.
    if (const auto& stored = option.chargeAboveOptionsSort()) {
        for (const ChargePanelAboveOption value : *stored) {
            result.append(value);
        }
    }
    for (const ChargePanelAboveOption value : EnumNames<ChargePanelAboveOption>::values()) {
        if (!result.contains(value)) {
            result.append(value);
        }
    }
    // Location is removed last, because the completing loop would otherwise add it back.
    if (!hasLocationOption) {
        result.removeAll(ChargePanelAboveOption::location);
    }
    return result;
}

QList<ChargePanelAboveOption>& ChargeGlobalOptionExtension::reorderChargeAboveOptions(
    QList<ChargePanelAboveOption>& options, qsizetype oldIndex, qsizetype newIndex) {
    if (oldIndex < 0 || oldIndex >= options.size() || newIndex < 0 || newIndex > options.size()) {
        return options;  // a drop outside the rows moves nothing
    }
    // The gap is counted with the row still in place, so taking out an earlier row shifts it down
    // by one. Moving index 0 to gap 2 in A, B, C inserts at 1 and gives B, A, C.
    if (oldIndex < newIndex) {
        --newIndex;
    }
    const ChargePanelAboveOption moved = options.takeAt(oldIndex);
    options.insert(newIndex, moved);
    return options;
}

qint64 ChargeGlobalOptionExtension::getGlobalStatisticsRange(const ChargeGlobalOption& option) {
    const auto& range = option.globalStatisticsRange();
    if (range && *range <= kRangeOff) {
        return kRangeOff;
    }
    if (rangeAt(range)) {
        return *range;
    }
    return kRangeMonth;
}

std::optional<StatisticsRangeType> ChargeGlobalOptionExtension::getGlobalStatisticsRangeType(
    const ChargeGlobalOption& option) {
    const auto& range = option.globalStatisticsRange();
    // An unset range does not equal -1, so it goes on to the month default.
    if (range == kRangeOff) {
        return std::nullopt;
    }
    return rangeAt(range).value_or(StatisticsRangeType::month);
}

QString ChargeGlobalOptionExtension::getGlobalStatisticsRangeTypeDesc(const ChargeGlobalOption& option) {
    return formatStatisticsRangeTypeDesc(option.globalStatisticsRange());
}

QString ChargeGlobalOptionExtension::formatStatisticsRangeTypeDesc(std::optional<qint64> range) {
    if (range == kRangeOff) {
        return S::current()->statisticsRangeOff();
    }
    return StatisticsRangeTypeExtension::toFullText(rangeAt(range).value_or(StatisticsRangeType::month));
}
