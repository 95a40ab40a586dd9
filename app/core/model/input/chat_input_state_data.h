#pragma once

#include "app/core/model/input/chat_input_category_shortcut_data.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/utils/location/result/location_result.h"
#include "common/utils/data_model/record.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The chat input bar of one ledger as it was left: its mode, everything entered for the next
// charge, the open option rows, the unsent text and the recently used categories (most recent
// first, at most 12). The time kind travels as "ChargeTimeKind", which stored states rely on.
#define CHAT_INPUT_STATE_DATA_FIELDS(F)                                                      \
    F(ChatInputBarKind, inputBarKind, required)                                              \
    F(ChatInputBarIdleKind, inputBarIdleKind, required)                                      \
    F(ChatInputBarWorkingKind, inputBarWorkingKind, optional)                                \
    F(ChargeKind, chargeKind, required)                                                      \
    F(ChargeCurrency, foreignCurrency, optional)                                             \
    F(QString, chargeCategoryKey, optional)                                                  \
    F(QString, chargeCategoryName, optional)                                                 \
    F(QString, chargeCategoryIcon, optional)                                                 \
    F(Money, chargeMoney, optional)                                                          \
    F(QString, chargeMoneyExpression, optional)                                              \
    F(ImmutableList<ChargePanelAboveOption>, chargeActiveOptions, required)                  \
    F(ChargePanelAboveOption, chargeLastActiveOption, optional)                              \
    F(ChargeTimeKind, chargeTimeKind, required, jsonKey("ChargeTimeKind"))                   \
    F(QDateTime, chargeTimeClientUTCCustom, optional)                                        \
    F(QString, chargeDescText, optional)                                                     \
    F(ImmutableList<qint64>, chargeMembers, required)                                        \
    F(qint64, chargeCashierId, optional)                                                     \
    F(ImmutableList<QString>, chargeImages, optional)                                        \
    F(ImmutableList<std::optional<QString>>, chargeThumbImages, optional)                    \
    F(QString, chargeShop, optional)                                                         \
    F(QString, chargeProject, optional)                                                      \
    F(bool, chargeLocationEnabled, optional)                                                 \
    F(LocationResult, chargeLocation, optional)                                              \
    F(CommonResponseWeather, chargeWeather, optional)                                        \
    F(QString, asrText, optional)                                                            \
    F(QString, inputText, optional)                                                          \
    F(ImmutableList<QString>, recentCategoryKeyList, optional)                               \
    F(ImmutableList<ChatInputCategoryShortcutData>, recentCategoriesList, optional)
QB_RECORD(ChatInputStateData, CHAT_INPUT_STATE_DATA_FIELDS)

// An idle bar offering speech, an expense entered now, nothing else.
ChatInputStateData defaultChatInputStateData();

class ChatInputStateDataExtension {
public:
    static constexpr int kMaxRecentCategories = 12;

    // The recent categories with this one first (an earlier entry of the key removed), at most 12;
    // unchanged for a null or empty key. The state itself is not changed.
    static QList<ChatInputCategoryShortcutData> addRecentCategory(
        const ChatInputStateData& state, const std::optional<QString>& categoryKey,
        std::optional<qint64> cashierId, const ImmutableList<qint64>& memberIds,
        const std::optional<QString>& project, const std::optional<QString>& shop,
        const std::optional<ChargeCurrency>& foreignCurrency);
    // The shortcuts, else one key-only shortcut per key of the older key list, else none.
    static ImmutableList<ChatInputCategoryShortcutData> getRecentCategories(const ChatInputStateData& state);
    // The length of the shortcut list when set (also when empty), else of the key list, else 0.
    static qsizetype recentCategoriesCount(const ChatInputStateData& state);
};
