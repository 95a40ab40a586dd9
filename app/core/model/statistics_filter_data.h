#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/utils/location/result/location_result.h"
#include "common/utils/data_model/record.h"

#include <QList>

#include <optional>

class ChatRoomInfo;

// The filter the statistics screens put over a ledger's charges. The category fields come in pairs:
// the key, and the category record when the ledger's tree holds that key; either may be missing.
#define STATISTICS_FILTER_DATA_FIELDS(F)                            \
    F(Money, minMoney, optional)                                    \
    F(Money, maxMoney, optional)                                    \
    F(QString, desc, optional)                                      \
    F(QString, shop, optional)                                      \
    F(QString, project, optional)                                   \
    F(QString, currency, optional)                                  \
    F(ImmutableList<qint64>, members, optional)                     \
    F(qint64, creatorId, optional)                                  \
    F(qint64, cashierId, optional)                                  \
    F(ChargeResponseCategoryItem, categoryBig, optional)            \
    F(QString, categoryBigKey, optional)                            \
    F(ChargeResponseCategoryItem, category, optional)               \
    F(QString, categoryKey, optional)                               \
    F(ChargeKind, chargeKind, optional)                             \
    F(LocationResult, chargeLocation, optional)
QB_RECORD(StatisticsFilterData, STATISTICS_FILTER_DATA_FIELDS)

class StatisticsFilterDataExtension {
public:
    // The filter as request parameters, in the server's order; values are texts, or null for a
    // category pair that gives no key.
    static nlohmann::ordered_json toServerMap(const StatisticsFilterData& filter);
    static qsizetype count(const StatisticsFilterData& filter);
    static bool hasValue(const StatisticsFilterData& filter);
    // What is wrong with the amount range (`rangeValidator`: the minimum below 0, or the maximum
    // below the minimum); none when it is acceptable. The screen that edits the filter shows it
    // once, as a warning.
    // Departure: answers the message, not a toast of its own: the validator and the check would each toast it, one
    // refusal told twice.
    static std::optional<QString> checkValue(const StatisticsFilterData& filter);
    // This filter with every field it lacks taken whole from `parent`.
    static StatisticsFilterData copyParent(const StatisticsFilterData& filter,
                                           const std::optional<StatisticsFilterData>& parent);
    // One line describing the filter; names come from `chatMembers` when given.
    static QString toText(const StatisticsFilterData& filter, const ChatRoomInfo* room,
                          const std::optional<QList<ChatMember>>& chatMembers = std::nullopt);
    // Only a JSON object is a stored filter; anything else gives none (a failure is logged).
    static std::optional<StatisticsFilterData> fromCache(const nlohmann::ordered_json& value);
};
