/*
 * Turns a server accounting item into values the client can show or store. The readers are
 * stateless and build on each other: the kind feeds its text, the short line and the full charge,
 * while the time text goes through ChatResponseSendExtension, whose toChatMessageItem in turn
 * calls toChargeItem for a message's payload. A room is needed only for the display texts and may
 * be null.
 */
#include "app/core/model/chat/chat_response_send_accouting_item_extension.h"

#include "app/core/model/chat/chat_room_info.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/runtime/clock.h"

QDateTime ChatResponseSendAccoutingItemExtension::charge8Time(const ChatResponseSendAccoutingItem& item) {
    if (!item.charge8TimeText()) {
        return {};
    }
    return ChatResponseSendExtension::zone8WallClock(item.charge8TimeText());
}

ChargeKind ChatResponseSendAccoutingItemExtension::chargeKind(const ChatResponseSendAccoutingItem& item) {
    // An unset or unknown index becomes none rather than an error, so the callers below need no
    // check of their own.
    return ChargeKindExtension::fromIndex(item.type()).value_or(ChargeKind::none);
}

QString ChatResponseSendAccoutingItemExtension::chargeKindText(const ChatResponseSendAccoutingItem& item) {
    return ChargeKindExtension::toText(chargeKind(item));
}

QString ChatResponseSendAccoutingItemExtension::getCategoryName(const ChatResponseSendAccoutingItem& item,
                                                               const ChatRoomInfo* room) {
    return ChatMessageChargeItemExtension::categoryDisplayName(room, item.categoryKey(), item.categoryName());
}

QString ChatResponseSendAccoutingItemExtension::getShortText(const ChatResponseSendAccoutingItem& item,
                                                            const ChatRoomInfo* room) {
    std::optional<Money> amount = item.money();
    std::optional<ChargeCurrency> currency = room ? std::optional(room->currency()) : std::nullopt;
    // A foreign amount replaces amount and currency together, so a number is not shown with the
    // other currency's sign: with money 70 and a foreign 10, the line shows 10 in the foreign
    // currency.
    if (const auto& foreign = item.foreignCurrency()) {
        amount = foreign->money();
        currency = foreign;
    }
    return ChatMessageChargeItemExtension::shortText(chargeKind(item), getCategoryName(item, room), amount, currency);
}

ChatMessageChargeItem ChatResponseSendAccoutingItemExtension::toChargeItem(const ChatResponseSendAccoutingItem& item) {
    ChatMessageChargeItemValues values{
        .categoryIconId = item.iconId(),
        .categoryKey = item.categoryKey(),
        .categoryName = item.categoryName(),
        .chargeCashier = item.cashierId(),
        .chargeDesc = item.desc(),
        .chargeEquation = item.equation(),
        .chargeKind = chargeKind(item),
        .chargeLocation = item.location(),
        .chargeMoney = item.money().value_or(Money(0)),
        .chargeProject = item.project(),
        .chargeShop = item.store(),
        .chargeWeather = item.weather(),
        .foreignCurrency = item.foreignCurrency(),
    };
    const QDateTime wallClock = charge8Time(item);
    // The item's text is UTC+8, so 2024/05/02 07:30:00 is stored as 2024-05-01 23:30 UTC. Without
    // a usable time the clock is read at each call, so converting the same item twice can give
    // different times.
    values.chargeUTCTime = wallClock.isValid() ? DateTimeHelper::fromZone8ToUTC(wallClock)
                                               : Clock::instance().now().toUTC();
    if (item.memIds()) {
        values.chargeMembers = item.memIds()->items();
    }
    if (const auto& media = item.imageVOList()) {
        std::vector<QString> images;
        std::vector<std::optional<QString>> thumbs;
        for (const CommonResponseMediaVOItem& medium : *media) {
            // An entry without an address is skipped before either push, which keeps images and
            // thumbs the same length and matched by index.
            if (!medium.mediaUrl()) {
                continue;
            }
            images.push_back(*medium.mediaUrl());
            // The 480 picture is preferred, then the 240 one. With neither, an empty optional is
            // still pushed to hold the place.
            thumbs.push_back(medium.image480Url() ? medium.image480Url() : medium.image240Url());
        }
        values.chargeImages = std::move(images);
        values.chargeThumbImages = std::move(thumbs);
    }
    return ChatMessageChargeItemExtension::create(values);
}
