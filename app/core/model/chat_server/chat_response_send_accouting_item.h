#pragma once

#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/common/common_response_media_vo_item.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/utils/location/result/location_result.h"
#include "common/utils/data_model/record.h"

// A charge as the server returns it inside a message's payload: the keys of the accounting item the
// client sends, plus the server's records of the stored pictures and videos. `type` is the charge
// kind's index; `charge8TimeText` is the UTC+8 wall-clock text "yyyy/MM/dd HH:mm:ss".
// `imageKeyList` is never null: absent, it reads as an empty list (and is written first).
#define CHAT_RESPONSE_SEND_ACCOUTING_ITEM_FIELDS(F)                                            \
    F(qint64, type, optional)                                                                   \
    F(QString, categoryName, optional)                                                          \
    F(QString, categoryKey, optional)                                                           \
    F(qint64, iconId, optional)                                                                 \
    F(Money, money, optional)                                                                   \
    F(QString, charge8TimeText, optional, jsonKey("itemDate"))                                  \
    F(ImmutableList<qint64>, memIds, optional)                                                  \
    F(QString, desc, optional)                                                                  \
    F(QString, equation, optional)                                                              \
    F(QString, store, optional)                                                                 \
    F(QString, project, optional)                                                               \
    F(ImmutableList<QString>, imageKeyList, required)                                           \
    F(ImmutableList<CommonResponseMediaVOItem>, imageVOList, optional)                          \
    F(LocationResult, location, optional, readVia(ChatResponseSendAccoutingItemJson::location)) \
    F(CommonResponseWeather, weather, optional)                                                 \
    F(ChargeCurrency, foreignCurrency, optional)                                                \
    F(qint64, cashierId, optional)

// How the server's JSON of an accounting item is read where it is looser than the record.
class ChatResponseSendAccoutingItemJson {
public:
    // The client sends coordinates as texts and the server may echo them so: a latitude, longitude
    // or altitude given as a text holding a number reads as that number; any other text as absent.
    static nlohmann::ordered_json location(const nlohmann::ordered_json& value);
};

QB_RECORD(ChatResponseSendAccoutingItem, CHAT_RESPONSE_SEND_ACCOUTING_ITEM_FIELDS)
