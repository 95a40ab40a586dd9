#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "common/utils/data_model/record.h"

#include <QList>

#include <optional>

// One user's preferences for entering charges and for the cross-ledger totals. Three fields start
// true in every new builder, the reader's included, so a stored object without them reads them as
// true; `globalStatisticsRange` is -1 (totals off) or a StatisticsRangeType index.
#define CHARGE_GLOBAL_OPTION_FIELDS(F)                                        \
    F(bool, sendFailedMessageWhenEnterFamily, optional, byDefault(true))      \
    F(qint64, globalStatisticsRange, optional)                                \
    F(bool, globalStatisticsHideIncome, optional)                             \
    F(bool, globalStatisticsHideExpense, optional)                            \
    F(bool, noChargeAnimation, optional)                                      \
    F(bool, hideCategoryShortCut, optional)                                   \
    F(bool, noUseCategoryShortCutDetails, optional)                           \
    F(bool, hideCategoryQuickBar, optional)                                   \
    F(bool, optionAlwaysSingleMode, optional)                                 \
    F(bool, noAutoEnterLastFamily, optional)                                  \
    F(bool, noChargeZeroMoney, optional)                                      \
    F(bool, noClickVibrateAndSound, optional)                                 \
    F(bool, noAutoOrderTextField, optional)                                   \
    F(bool, noAutoWeatherInfo, optional)                                      \
    F(bool, clearMoneyAfterSubmit, optional)                                  \
    F(bool, clearTimeAfterSubmit, optional)                                   \
    F(bool, clearMembersAfterSubmit, optional)                                \
    F(bool, clearDescAfterSubmit, optional, byDefault(true))                \
    F(bool, clearImagesAfterSubmit, optional, byDefault(true))              \
    F(bool, clearShopAfterSubmit, optional)                                   \
    F(bool, clearProjectAfterSubmit, optional)                                \
    F(bool, clearCurrencyAfterSubmit, optional)                               \
    F(bool, clearCashierAfterSubmit, optional)                                \
    F(ImmutableList<ChargePanelAboveOption>, chargeAboveOptionsSort, optional)
QB_RECORD(ChargeGlobalOption, CHARGE_GLOBAL_OPTION_FIELDS)

// The record with its three defaults and nothing else.
ChargeGlobalOption defaultChargeGlobalOption();

class ChargeGlobalOptionExtension {
public:
    static bool isHideCategoryQuickBar(const ChargeGlobalOption& option);
    static bool isNoAutoEnterLastFamily(const ChargeGlobalOption& option);
    // The charge panel's option rows in the user's order, the rows the stored order lacks appended
    // in their own order; without location when the charge cannot offer one. A fresh list.
    static QList<ChargePanelAboveOption> getChargeAboveOptionsSort(const ChargeGlobalOption& option,
                                                                    bool hasLocationOption = true);
    // Moves the row at `oldIndex` into the gap `newIndex` names (0 before the first row, the length
    // after the last), in place.
    static QList<ChargePanelAboveOption>& reorderChargeAboveOptions(QList<ChargePanelAboveOption>& options,
                                                                    qsizetype oldIndex, qsizetype newIndex);
    // -1 (off), 0..5, or 2 (month) for anything else unset or above 5.
    static qint64 getGlobalStatisticsRange(const ChargeGlobalOption& option);
    // None when the totals are off; month for anything but -1 and 0..5.
    static std::optional<StatisticsRangeType> getGlobalStatisticsRangeType(const ChargeGlobalOption& option);
    static QString getGlobalStatisticsRangeTypeDesc(const ChargeGlobalOption& option);
    static QString formatStatisticsRangeTypeDesc(std::optional<qint64> range);
};
