/*
 * Turns a statistics filter into request parameters, a line of text for the user and a message
 * about a bad amount range, and fills its gaps from a parent filter. The count and the has-value
 * test are both read off the request map, so a field counts exactly when it would be sent. Merging
 * goes through the record's JSON form instead and is read back by the same guarded reader that
 * takes stored filters.
 */
#include "app/core/model/statistics_filter_data.h"

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/generated/l10n.h"
#include "common/utils/validation/input_validators.h"

QB_RECORD_IMPL(StatisticsFilterData, STATISTICS_FILTER_DATA_FIELDS)

namespace {

using Json = nlohmann::ordered_json;

Json text(const QString& value) {
    return Json(value.toStdString());
}

// The key a category pair sends: the record's key, else the key field.
Json categoryParameter(const std::optional<ChargeResponseCategoryItem>& category, const std::optional<QString>& key) {
    // The record's key wins when both are present: a record with key "A" beside a key field "B"
    // sends "A". A record without a key falls through to the field.
    if (category && category->categoryKey()) {
        return text(*category->categoryKey());
    }
    // Null still takes the parameter's place in the map, so such a pair counts as one set field.
    return key ? text(*key) : Json();
}

// Gives "" both for an id the list lacks and for a member without a name.
QString memberName(const std::optional<QList<ChatMember>>& members, qint64 id) {
    if (members) {
        for (const ChatMember& member : *members) {
            if (member.memberId() == id) {
                return member.name().value_or(QString());
            }
        }
    }
    return {};
}

}  // namespace

// The map keeps insertion order, so moving a block changes the order of the parameters.
nlohmann::ordered_json StatisticsFilterDataExtension::toServerMap(const StatisticsFilterData& f) {
    Json map = Json::object();
    if (f.minMoney()) {
        map["minMoney"] = text(decimalNumberText(*f.minMoney()));
    }
    if (f.maxMoney()) {
        map["maxMoney"] = text(decimalNumberText(*f.maxMoney()));
    }
    // An empty description is no filter. Shop, project and currency below are tested for presence
    // only, so an empty text there is sent and counted.
    if (f.desc() && !f.desc()->isEmpty()) {
        map["desc"] = text(*f.desc());
    }
    if (f.shop()) {
        map["store"] = text(*f.shop());
    }
    if (f.project()) {
        map["project"] = text(*f.project());
    }
    if (f.currency()) {
        map["currency"] = text(*f.currency());
    }
    // Ids 3 and 7 travel as the one text "3,7"; an empty list is left out.
    if (f.members() && !f.members()->isEmpty()) {
        QStringList ids;
        for (const qint64 id : *f.members()) {
            ids.append(QString::number(id));
        }
        map["members"] = text(ids.join(QLatin1Char(',')));
    }
    if (f.creatorId()) {
        map["creatorId"] = text(QString::number(*f.creatorId()));
    }
    if (f.chargeKind()) {
        map["chargeKind"] = text(QString::number(ChargeKindExtension::index(*f.chargeKind())));
    }
    if (f.categoryBig() || f.categoryBigKey()) {
        map["categoryBig"] = categoryParameter(f.categoryBig(), f.categoryBigKey());
    }
    if (f.category() || f.categoryKey()) {
        map["category"] = categoryParameter(f.category(), f.categoryKey());
    }
    if (f.chargeLocation()) {
        map["location"] = text(f.chargeLocation()->toJson());
    }
    if (f.cashierId()) {
        map["cashierId"] = text(QString::number(*f.cashierId()));
    }
    return map;
}

// The two bounds count separately and a category pair once: a minimum, a maximum and two members
// give 3.
qsizetype StatisticsFilterDataExtension::count(const StatisticsFilterData& filter) {
    return qsizetype(toServerMap(filter).size());
}

bool StatisticsFilterDataExtension::hasValue(const StatisticsFilterData& filter) {
    return count(filter) > 0;
}

std::optional<QString> StatisticsFilterDataExtension::checkValue(const StatisticsFilterData& filter) {
    if (!filter.minMoney()) {
        return std::nullopt;
    }
    // The minimum goes first, so the maximum is compared only with a minimum that passed: 10 and 5
    // get past this check and fail the next.
    if (auto problem = rangeValidator(filter.minMoney(), Money(0))) {
        return problem;
    }
    return filter.maxMoney() ? rangeValidator(filter.maxMoney(), filter.minMoney()) : std::nullopt;
}

StatisticsFilterData StatisticsFilterDataExtension::copyParent(const StatisticsFilterData& filter,
                                                               const std::optional<StatisticsFilterData>& parent) {
    if (!parent) {
        return filter;
    }
    // Fields present here win: a minimum of 10 over a parent with minimum 5 and shop "A" gives 10
    // and "A". This relies on toMap leaving unset fields out, as a key that is present blocks the
    // parent's value.
    Json merged = filter.toMap();
    const Json inherited = parent->toMap();
    for (const auto& [key, value] : inherited.items()) {
        if (!merged.contains(key)) {
            merged[key] = value;
        }
    }
    // If the merged map can't be read back, the filter is returned without the parent's fields.
    return fromCache(merged).value_or(filter);
}

QString StatisticsFilterDataExtension::toText(const StatisticsFilterData& f, const ChatRoomInfo* room,
                                              const std::optional<QList<ChatMember>>& chatMembers) {
    QStringList items;
    // Both bounds share one entry and an open side stays blank, as in "[10, ]".
    if (f.minMoney() || f.maxMoney()) {
        items.append(S::current()->chargeMoney() + QStringLiteral(": [") +
                     (f.minMoney() ? decimalNumberText(*f.minMoney()) : QString()) + QStringLiteral(", ") +
                     (f.maxMoney() ? decimalNumberText(*f.maxMoney()) : QString()) + QLatin1Char(']'));
    }
    if (f.desc() && !f.desc()->isEmpty()) {
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::desc) + QStringLiteral(": ") +
                     *f.desc());
    }
    if (f.shop()) {
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::shop) + QStringLiteral(": ") +
                     *f.shop());
    }
    if (f.project()) {
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::project) + QStringLiteral(": ") +
                     *f.project());
    }
    if (f.currency()) {
        // An empty code stands for the room's own currency. Without a room it stays empty, and
        // codeToName then gives no name after the label.
        const QString code = f.currency()->isEmpty() && room ? room->currency().code().value_or(QString())
                                                             : *f.currency();
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::currency) + QStringLiteral(": ") +
                     ChatCurrencyExtension::toName(ChargeCurrencyExtension::create(code)));
    }
    if (f.members() && !f.members()->isEmpty()) {
        QStringList names;
        // An id without a known name still adds an empty text, so the number of "+" signs matches
        // the number of ids.
        for (const qint64 id : *f.members()) {
            names.append(memberName(chatMembers, id));
        }
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::member) + QStringLiteral(": ") +
                     names.join(QLatin1Char('+')));
    }
    if (f.chargeLocation()) {
        const QString address = LocationResultExtension::getAddressFull(*f.chargeLocation());
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::location) + QStringLiteral(": ") +
                     (address.isEmpty() ? S::current()->none() : address));
    }
    // An id of 0 names no member and is not described, though toServerMap does send it.
    if (f.creatorId() && *f.creatorId() != 0) {
        items.append(S::current()->chargeCreator() + QStringLiteral(": ") + memberName(chatMembers, *f.creatorId()));
    }
    if (f.cashierId() && *f.cashierId() != 0) {
        items.append(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier, f.chargeKind()) +
                     QStringLiteral(": ") + memberName(chatMembers, *f.cashierId()));
    }
    if (f.chargeKind()) {
        items.append(S::current()->filterChargeKindLabel() + ChargeKindExtension::toText(*f.chargeKind()));
    }
    // The small category hides the big one. Only the records carry names, so a filter that holds
    // just category keys gets no entry here.
    if (const auto& category = f.category() ? f.category() : f.categoryBig()) {
        items.append(S::current()->filterCategoryLabel() + category->categoryName().value_or(QString()));
    }
    return items.join(QStringLiteral(", "));
}

std::optional<StatisticsFilterData> StatisticsFilterDataExtension::fromCache(const nlohmann::ordered_json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    return StatisticsFilterData::fromCache(value);
}
