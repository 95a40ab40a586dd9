/*
 * Builds charge records and renders them as the map sent to the server, as display texts and as a
 * row for the CSV export. The display money texts take amount and currency together from one
 * helper, so an entered foreign amount replaces the ledger amount along with its currency.
 * Category names come from the room's tree first and from the charge itself second; without a room
 * there is neither tree nor ledger currency. The long description and the CSV row are put together
 * from the smaller text methods, and the row and its header must keep the same column order.
 */
#include "app/core/model/chat/chat_message_charge_item.h"

#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/generated/l10n.h"
#include "app/utils/currency/format_money.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/runtime/clock.h"

QB_RECORD_IMPL(ChatMessageChargeItem, CHAT_MESSAGE_CHARGE_ITEM_FIELDS)

namespace {

using Json = nlohmann::ordered_json;

// Unset and empty count alike as no text, so callers can dereference the optional once this
// returns true.
bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Only an unset text becomes null here; an empty one is written as an empty string.
// nonEmptyTextOrNull writes null for both.
Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json();
}

Json nonEmptyTextOrNull(const std::optional<QString>& text) {
    return hasText(text) ? Json(text->toStdString()) : Json();
}

template <class T>
Json numberOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json();
}

// The amount a money text shows and its currency: the entered foreign amount in its currency, else
// the ledger amount in the room's currency (none without a room).
struct ShownAmount {
    std::optional<Money> amount;
    std::optional<ChargeCurrency> currency;
};

ShownAmount shownAmount(const ChatMessageChargeItem& charge, const ChatRoomInfo* room) {
    // The foreign record decides even when its own amount is unset. The amount is then empty
    // instead of falling back to chargeMoney, which would pair a ledger amount with a foreign
    // currency.
    if (const auto& foreign = charge.foreignCurrency()) {
        return {foreign->money(), foreign};
    }
    return {charge.chargeMoney(), room ? std::optional(room->currency()) : std::nullopt};
}

// Falls back from the name to the id, and to an empty text when the member has neither.
QString memberNameOrId(const ChatMember& member) {
    if (hasText(member.name())) {
        return *member.name();
    }
    return member.memberId() ? QString::number(*member.memberId()) : QString();
}

// The memo as the text search sees it: without the full-width sentence marks.
QString withoutPunctuation(QString text) {
    // Just these four marks are removed; ASCII punctuation and spaces stay and still count in the
    // comparison.
    for (const QChar mark : {QChar(u'，'), QChar(u'。'), QChar(u'？'), QChar(u'！')}) {
        text.remove(mark);
    }
    return text;
}

}  // namespace

QString decimalNumberText(const Decimal& value) {
    QString text = value.normalized().toString();
    // A whole value prints without a point, so 7 becomes 7.0 while 12.5 is left as it is.
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

ChatMessageChargeItem defaultChatMessageChargeItem() {
    // Sets exactly the three required fields, without which the record cannot be built; the
    // optional ones are not touched.
    return ChatMessageChargeItem([](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = Clock::instance().now().toUTC();
        b.chargeKind() = ChargeKind::expense;
        b.chargeMoney() = Money(0);
    });
}

ChatMessageChargeItem ChatMessageChargeItemExtension::create(const ChatMessageChargeItemValues& v) {
    return ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
        b.chargeTimeKind() = v.chargeTimeKind;
        // An invalid time is treated like a missing one: the field stays unset, and building the
        // record then fails on the required time instead of storing an unusable instant.
        if (v.chargeUTCTime && v.chargeUTCTime->isValid()) {
            b.chargeUTCTime() = v.chargeUTCTime->toUTC();
        }
        b.chargeKind() = v.chargeKind;
        b.categoryName() = v.categoryName;
        b.categoryKey() = v.categoryKey;
        b.categoryIconUrl() = v.categoryIconUrl;
        b.categoryIconId() = v.categoryIconId;
        b.chargeMoney() = v.chargeMoney;
        b.foreignCurrency() = v.foreignCurrency;
        b.chargeDesc() = v.chargeDesc;
        // An absent vector leaves the field unset, which is not the same as an empty list. For
        // members and images, toServerMap writes null only in the absent case.
        if (v.chargeMembers) {
            b.chargeMembers() = ImmutableList<qint64>(*v.chargeMembers);
        }
        if (v.chargeImages) {
            b.chargeImages() = ImmutableList<QString>(*v.chargeImages);
        }
        if (v.chargeThumbImages) {
            // An entry may itself be unset, so a picture without a thumbnail can still hold its
            // position beside chargeImages.
            b.chargeThumbImages() = ImmutableList<std::optional<QString>>(*v.chargeThumbImages);
        }
        b.chargeEquation() = v.chargeEquation;
        b.chargeShop() = v.chargeShop;
        b.chargeProject() = v.chargeProject;
        b.chargeLocation() = v.chargeLocation;
        b.chargeWeather() = v.chargeWeather;
        b.chargeLocationEnabled() = v.chargeLocationEnabled;
        b.chargeCashier() = v.chargeCashier;
    });
}

QDateTime ChatMessageChargeItemExtension::chargeLocalTime(const ChatMessageChargeItem& charge) {
    return charge.chargeUTCTime().toLocalTime();
}

QDateTime ChatMessageChargeItemExtension::charge8Time(const ChatMessageChargeItem& charge) {
    return DateTimeHelper::fromUTCToZone8(charge.chargeUTCTime());
}

nlohmann::ordered_json ChatMessageChargeItemExtension::toServerMap(const ChatMessageChargeItem& charge) {
    // The JSON type keeps insertion order, so the order of the assignments below is the order of
    // the keys sent.
    Json map = Json::object();
    map["type"] = ChargeKindExtension::index(charge.chargeKind());
    map["categoryName"] = textOrNull(charge.categoryName());
    map["categoryKey"] = textOrNull(charge.categoryKey());
    map["iconId"] = numberOrNull(charge.categoryIconId());
    map["money"] = record_detail::Codec<Money>::write(charge.chargeMoney());
    map["equation"] = textOrNull(charge.chargeEquation());
    // The time leaves as UTC+8 wall clock text, not as the stored UTC instant; toCsvRow uses the
    // same conversion.
    map["itemDate"] = DateTimeHelper::toZone8Text(charge.chargeUTCTime()).toStdString();
    map["memIds"] = charge.chargeMembers() ? record_detail::Codec<ImmutableList<qint64>>::write(*charge.chargeMembers())
                                           : Json();
    // For memo, shop and project an empty text is sent as null, unlike the category texts and the
    // equation above, which keep an empty string.
    map["desc"] = nonEmptyTextOrNull(charge.chargeDesc());
    map["store"] = nonEmptyTextOrNull(charge.chargeShop());
    map["project"] = nonEmptyTextOrNull(charge.chargeProject());
    map["imageKeyList"] =
        charge.chargeImages() ? record_detail::Codec<ImmutableList<QString>>::write(*charge.chargeImages()) : Json();
    const auto& location = charge.chargeLocation();
    // A location record that holds no value is sent as null, just like a missing one.
    map["location"] = location && LocationResultExtension::hasValue(*location)
                          ? LocationResultExtension::toServerMap(*location, true)
                          : Json();
    map["weather"] = charge.chargeWeather() ? CommonResponseWeatherExtension::toServerMap(*charge.chargeWeather())
                                            : Json();
    map["foreignCurrency"] = charge.foreignCurrency() ? charge.foreignCurrency()->toMap() : Json();
    map["cashierId"] = numberOrNull(charge.chargeCashier());
    return map;
}

QString ChatMessageChargeItemExtension::chargeKindText(const ChatMessageChargeItem& charge) {
    return ChargeKindExtension::toText(charge.chargeKind());
}

QString ChatMessageChargeItemExtension::categoryDisplayName(const ChatRoomInfo* room,
                                                            const std::optional<QString>& key,
                                                            const std::optional<QString>& storedName) {
    // The name in the ledger's tree wins over the one stored with the charge. The stored name is
    // used when there is no room or when the key finds no category in it.
    if (room) {
        if (const auto category = room->findCategory(key)) {
            return ChargeResponseCategoryItemExtension::getCategoryName(*category);
        }
    }
    // Without the category in the ledger's tree, the name the charge carries, as it was stored.
    return storedName.value_or(QString());
}

QString ChatMessageChargeItemExtension::shortText(ChargeKind kind, const QString& categoryName,
                                                  const std::optional<Money>& amount,
                                                  const std::optional<ChargeCurrency>& currency) {
    // The kind word in front already says whether the money came in or went out, so the amount is
    // written without a sign.
    const QString money = ChargeKindExtension::formatMoneyAutoText(kind, amount, {.currency = currency, .withSign = false});
    return joinTexts({ChargeKindExtension::toText(kind), categoryName, money});
}

QString ChatMessageChargeItemExtension::getCategoryName(const ChatMessageChargeItem& charge, const ChatRoomInfo* room) {
    return categoryDisplayName(room, charge.categoryKey(), charge.categoryName());
}

QString ChatMessageChargeItemExtension::getChargeIconUrl(const ChatMessageChargeItem& charge,
                                                        std::optional<qint64> familyId) {
    // Icon id, category key and stored address are all handed over, and the directory chooses
    // among them.
    return ChatRoomDirectory::categoryIconUrl(familyId, charge.categoryIconId(), charge.categoryKey(),
                                              charge.categoryIconUrl());
}

QString ChatMessageChargeItemExtension::getShortText(const ChatMessageChargeItem& charge, const ChatRoomInfo* room) {
    const ShownAmount shown = shownAmount(charge, room);
    return shortText(charge.chargeKind(), getCategoryName(charge, room), shown.amount, shown.currency);
}

QString ChatMessageChargeItemExtension::getChargeMoneyText(const ChatMessageChargeItem& charge,
                                                           const ChatRoomInfo* room) {
    const ShownAmount shown = shownAmount(charge, room);
    // The symbol is requested only for a foreign amount; an amount in the ledger's currency is
    // formatted without that request.
    return ChargeKindExtension::formatMoneyAutoText(
        charge.chargeKind(), shown.amount,
        {.currency = shown.currency, .withSymbol = charge.foreignCurrency().has_value()});
}

QString ChatMessageChargeItemExtension::getChargeMoneyShortText(const ChatMessageChargeItem& charge,
                                                                const ChatRoomInfo* room, bool withSign) {
    const ShownAmount shown = shownAmount(charge, room);
    return ChargeKindExtension::formatMoneyShortText(charge.chargeKind(), shown.amount, shown.currency, withSign);
}

QString ChatMessageChargeItemExtension::getChargeMoneyFullText(const ChatMessageChargeItem& charge,
                                                               const ChatRoomInfo* room, bool withCode,
                                                               bool withSymbol) {
    const ShownAmount shown = shownAmount(charge, room);
    return ChargeKindExtension::formatMoneyFullText(
        charge.chargeKind(), shown.amount, {.currency = shown.currency, .withCode = withCode, .withSymbol = withSymbol});
}

QString ChatMessageChargeItemExtension::chargeTimeValueText(const ChatMessageChargeItem& charge) {
    const QDateTime local = chargeLocalTime(charge);
    // Midnight is tested on the local clock, so the same charge can show a time in one zone and
    // only a date in another. Only a second count of exactly 0 hides the time: 00:00:30 is still
    // shown with its minute.
    if (DateTimeHelper::secondsOfDay(local) == 0) {
        return DateTimeUtil::formatDateString(local);
    }
    return DateTimeUtil::formatFullDateTimeMinute(local);
}

// Tells a missing id list (no value) from an empty one (an empty text). For ids 3 and 7 without a
// member list the result is "3, 7". With a list holding 7 named Ann and then 3 without a name it
// is "Ann, 3".
std::optional<QString> ChatMessageChargeItemExtension::getChargeMemberText(
    const ChatMessageChargeItem& charge, const std::optional<QList<ChatMember>>& members) {
    const auto& ids = charge.chargeMembers();
    if (!ids) {
        return std::nullopt;
    }
    QStringList texts;
    if (!members) {
        for (const qint64 id : *ids) {
            texts.append(QString::number(id));
        }
    } else {
        // The loop runs over the member list and not over the ids, which gives the list's order
        // and drops ids that the list does not contain.
        for (const ChatMember& member : *members) {
            if (member.memberId() && ids->contains(*member.memberId())) {
                texts.append(memberNameOrId(member));
            }
        }
    }
    return texts.join(QStringLiteral(", "));
}

QString ChatMessageChargeItemExtension::toText(const ChatMessageChargeItem& charge,
                                               const std::optional<QList<ChatMember>>& members,
                                               const ChatRoomInfo* room, bool hasTime, bool withSign) {
    const auto s = S::current();
    QString shop;
    if (hasText(charge.chargeShop())) {
        shop = s->chargeShopPrefix() + *charge.chargeShop();
    }
    QString project;
    if (hasText(charge.chargeProject())) {
        // Any kind other than expense takes the income prefix.
        const QString prefix = charge.chargeKind() == ChargeKind::expense ? s->chargeProjectPrefixExpense()
                                                                          : s->chargeProjectPrefixIncome();
        project = prefix + *charge.chargeProject();
    }
    // These parts form the first line; the blocks below append to it, and the memo check further
    // down searches everything gathered so far.
    QString text = joinTexts({hasTime ? chargeTimeValueText(charge) : QString(), shop, project,
                              chargeKindText(charge).toLower(), getCategoryName(charge, room),
                              getChargeMoneyShortText(charge, room, withSign)});

    const auto& ids = charge.chargeMembers();
    // An empty id list adds no member line, just like a missing one.
    if (ids && !ids->isEmpty()) {
        text += QStringLiteral("\r\n#") + ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::member) +
                QStringLiteral(": ") + getChargeMemberText(charge, members).value_or(QString());
    }
    if (hasText(charge.chargeEquation())) {
        // A text that does not parse as a number counts as 0, so it is shown whenever the amount
        // does not round to 0.00. Both sides are compared with two decimals: a typed 12.5 against
        // an amount of 12.50 gives equal texts and adds no line.
        const Decimal typed = Decimal::parse(QStringView(*charge.chargeEquation())).value_or(Decimal(0));
        // An expression that is just the amount says nothing more.
        if (typed.toFixed(2) != charge.chargeMoney().toFixed(2)) {
            text += QStringLiteral("\r\n#") + S::current()->chargeExpression() + QStringLiteral(": ") +
                    *charge.chargeEquation() + QStringLiteral(" = ") + formatMoney(charge.chargeMoney());
        }
    }
    // A memo already contained in the text is not repeated, for example one that only names the
    // shop. The marks are stripped for the comparison alone, and the memo is appended as it was
    // entered. A memo made up of nothing but those marks strips to an empty text, which any text
    // contains, so it is left out.
    if (hasText(charge.chargeDesc()) && !text.contains(withoutPunctuation(*charge.chargeDesc()))) {
        text += QStringLiteral("\r\n") + *charge.chargeDesc();
    }
    const auto& location = charge.chargeLocation();
    // The same test decides in toServerMap whether a location is sent.
    if (location && LocationResultExtension::hasValue(*location)) {
        text += preCommaText(LocationResultExtension::getAddressShort(*location, false));
    }
    return text;
}

QStringList ChatMessageChargeItemExtension::toCsvRow(const ChatMessageChargeItem& charge, const ChatRoomInfo& room,
                                                     const std::optional<QList<ChatMember>>& members) {
    // The category cells hold the names the ledger stores; a category the tree does not name is
    // named as the screens name it.
    const auto parent = room.getCategoryParentBig(charge.categoryKey());
    const auto category = room.findCategory(charge.categoryKey());
    // The tree's raw name is used only when it is set and not empty. Otherwise getCategoryName
    // supplies the display name, or the stored one when the tree lacks the category.
    const QString categoryName = category && category->categoryName() && !category->categoryName()->isEmpty()
                                     ? *category->categoryName()
                                     : getCategoryName(charge, &room);
    const auto& foreign = charge.foreignCurrency();
    // The order must match getCsvNames cell for cell, so a column has to be added or moved in
    // both. Missing values become empty cells, which keeps the row at its full width. The money
    // cell holds the ledger amount even when a foreign one was entered; that one goes into the
    // last four cells, which stay empty without a foreign record. Number formats differ by column:
    // a ledger amount of 650 is written 650.00, a foreign amount of 100 as 100.0 and a rate of 6.5
    // as 6.500.
    return {
        chargeKindText(charge),
        DateTimeHelper::toZone8Text(charge.chargeUTCTime()),
        parent ? parent->categoryName().value_or(QString()) : QString(),
        categoryName,
        charge.chargeMoney().toFixed(2),
        ChatCurrencyExtension::toText(room.currency()),
        charge.chargeEquation().value_or(QString()),
        getChargeMemberText(charge, members).value_or(QString()),
        charge.chargeShop().value_or(QString()),
        charge.chargeProject().value_or(QString()),
        charge.chargeDesc().value_or(QString()),
        charge.chargeLocation() ? LocationResultExtension::getAddressFull(*charge.chargeLocation()) : QString(),
        foreign ? ChatCurrencyExtension::toName(*foreign) : QString(),
        foreign && foreign->money() ? decimalNumberText(*foreign->money()) : QString(),
        foreign && foreign->rate() ? foreign->rate()->toFixed(3) : QString(),
        foreign ? foreign->equation().value_or(QString()) : QString(),
    };
}

QStringList ChatMessageChargeItemExtension::getCsvNames() {
    const auto texts = S::current();
    // The labels are looked up on each call, so the header follows the texts current at that
    // moment. The last three columns join the foreign currency label with the one for amount, rate
    // or expression, which sets them apart from the ledger's own columns.
    return {
        texts->chargeKind(),
        texts->chargeTime(),
        texts->charge1stCategory(),
        texts->chargeCategory(),
        texts->chargeMoney(),
        ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::currency),
        texts->chargeExpression(),
        ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::member),
        ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::shop),
        ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::project),
        ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::desc),
        ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::location),
        texts->foreignCurrency(),
        joinTexts({texts->foreignCurrency(), texts->chargeMoney()}),
        joinTexts({texts->foreignCurrency(), texts->exchangeRate()}),
        joinTexts({texts->foreignCurrency(), texts->chargeExpression()}),
    };
}
