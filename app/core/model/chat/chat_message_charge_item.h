#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/utils/location/result/location_result.h"
#include "common/utils/data_model/record.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

class ChatRoomInfo;

// One charge of a ledger as a charge message carries it. `chargeMoney` is in the ledger's currency;
// an amount entered in another currency keeps what was entered in `foreignCurrency` (chargeMoney is
// then that amount times its rate). `chargeThumbImages` lines up with `chargeImages`.
// `chargeTimeKind`, `categoryIconUrl`, `chargeThumbImages` and `chargeLocationEnabled` stay local.
#define CHAT_MESSAGE_CHARGE_ITEM_FIELDS(F)                              \
    F(ChargeTimeKind, chargeTimeKind, optional)                         \
    F(QDateTime, chargeUTCTime, required)                               \
    F(ChargeKind, chargeKind, required)                                 \
    F(QString, categoryName, optional)                                  \
    F(QString, categoryKey, optional)                                   \
    F(QString, categoryIconUrl, optional)                               \
    F(qint64, categoryIconId, optional)                                 \
    F(Money, chargeMoney, required)                                     \
    F(ChargeCurrency, foreignCurrency, optional)                        \
    F(QString, chargeDesc, optional)                                    \
    F(ImmutableList<qint64>, chargeMembers, optional)                   \
    F(ImmutableList<QString>, chargeImages, optional)                   \
    F(ImmutableList<std::optional<QString>>, chargeThumbImages, optional) \
    F(QString, chargeEquation, optional)                                \
    F(QString, chargeShop, optional)                                    \
    F(QString, chargeProject, optional)                                 \
    F(LocationResult, chargeLocation, optional)                         \
    F(CommonResponseWeather, chargeWeather, optional)                   \
    F(bool, chargeLocationEnabled, optional)                            \
    F(qint64, chargeCashier, optional)
QB_RECORD(ChatMessageChargeItem, CHAT_MESSAGE_CHARGE_ITEM_FIELDS)

// The values a charge is made from (ChatMessageChargeItemExtension::create). Kind, money and time
// are required; a time in any zone is stored as its UTC instant.
struct ChatMessageChargeItemValues {
    std::optional<qint64> categoryIconId{};
    std::optional<QString> categoryIconUrl{};
    std::optional<QString> categoryKey{};
    std::optional<QString> categoryName{};
    std::optional<qint64> chargeCashier{};
    std::optional<QString> chargeDesc{};
    std::optional<QString> chargeEquation{};
    std::optional<std::vector<QString>> chargeImages{};
    std::optional<ChargeKind> chargeKind{};
    std::optional<LocationResult> chargeLocation{};
    bool chargeLocationEnabled = false;
    std::optional<std::vector<qint64>> chargeMembers{};
    std::optional<Money> chargeMoney{};
    std::optional<QString> chargeProject{};
    std::optional<QString> chargeShop{};
    std::optional<std::vector<std::optional<QString>>> chargeThumbImages{};
    std::optional<ChargeTimeKind> chargeTimeKind{};
    std::optional<QDateTime> chargeUTCTime{};
    std::optional<CommonResponseWeather> chargeWeather{};
    std::optional<ChargeCurrency> foreignCurrency{};
};

// A decimal as the shortest number text with at least one decimal: 100 is "100.0", 12.50 is "12.5".
QString decimalNumberText(const Decimal& value);

// A blank charge: an expense of 0.0 now.
ChatMessageChargeItem defaultChatMessageChargeItem();

// What a charge shows and sends. A room (may be null) gives the ledger's categories and currency;
// a member list (may be null) gives member names.
class ChatMessageChargeItemExtension {
public:
    // Fails with the null-field error when kind, money or time is missing.
    static ChatMessageChargeItem create(const ChatMessageChargeItemValues& values);

    static QDateTime chargeLocalTime(const ChatMessageChargeItem& charge);
    // The charge time on the UTC+8 wall clock.
    static QDateTime charge8Time(const ChatMessageChargeItem& charge);

    // The accounting-item map sent to the server: always the same sixteen keys in the same order,
    // absent values as null.
    static nlohmann::ordered_json toServerMap(const ChatMessageChargeItem& charge);

    static QString chargeKindText(const ChatMessageChargeItem& charge);
    // The category's display name from the ledger's tree, else the stored name, else "".
    static QString getCategoryName(const ChatMessageChargeItem& charge, const ChatRoomInfo* room);
    // The category icon's address in the ledger `familyId` (see ChatRoomDirectory::categoryIconUrl).
    static QString getChargeIconUrl(const ChatMessageChargeItem& charge, std::optional<qint64> familyId);
    // Kind, category and unsigned amount in one line.
    static QString getShortText(const ChatMessageChargeItem& charge, const ChatRoomInfo* room);
    static QString getChargeMoneyText(const ChatMessageChargeItem& charge, const ChatRoomInfo* room);
    static QString getChargeMoneyShortText(const ChatMessageChargeItem& charge, const ChatRoomInfo* room,
                                           bool withSign);
    static QString getChargeMoneyFullText(const ChatMessageChargeItem& charge, const ChatRoomInfo* room,
                                          bool withCode, bool withSymbol);
    // Local date and time to the minute, or the date alone at local midnight.
    static QString chargeTimeValueText(const ChatMessageChargeItem& charge);
    // None without members. Without a member list the ids; with one the names of the listed
    // members the charge is for, in the list's order (a member without a name shows its id).
    static std::optional<QString> getChargeMemberText(const ChatMessageChargeItem& charge,
                                                      const std::optional<QList<ChatMember>>& members);
    // The multi-line description of the charge ("\r\n" between lines).
    static QString toText(const ChatMessageChargeItem& charge, const std::optional<QList<ChatMember>>& members,
                          const ChatRoomInfo* room, bool hasTime = true, bool withSign = true);

    // The sixteen cells of the charge's row in the CSV export, and the header above them.
    static QStringList toCsvRow(const ChatMessageChargeItem& charge, const ChatRoomInfo& room,
                                const std::optional<QList<ChatMember>>& members);
    static QStringList getCsvNames();

    // Shared with the server's accounting item, which shows a charge the same way.
    static QString categoryDisplayName(const ChatRoomInfo* room, const std::optional<QString>& key,
                                       const std::optional<QString>& storedName);
    static QString shortText(ChargeKind kind, const QString& categoryName, const std::optional<Money>& amount,
                             const std::optional<ChargeCurrency>& currency);
};
