/*
 * Prepares the history of an accounting item for display. entries() takes the item's state out of
 * every log message; rows() compares two such states and lists the keys to show, with the JSON of
 * both sides. label() then names a row, and value() turns one side of it into text, member ids or
 * picture addresses, depending on the key. Nothing is kept between calls except fixed lookup
 * tables, and input that is missing or cannot be read leads to empty values.
 */
#include "app/page/charge/change_log/charge_change_log_diff.h"

#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/common/common_response_media_vo_item.h"
#include "app/utils/location/result/location_result.h"
#include "app/generated/l10n.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/money/money.h"

#include <QSet>

namespace {

using ChangeJson = nlohmann::ordered_json;

// Keys that never make a row of their own: the category shows by its name, the pictures by their
// records under imageKeyList.
const QSet<QString>& hiddenChangeKeys() {
    static const QSet<QString> keys{QStringLiteral("categoryKey"), QStringLiteral("iconId"),
                                    QStringLiteral("imageVOList")};
    return keys;
}

// Returns a reference, so an absent member needs an object that outlives the call: one shared
// null. A missing key, an explicit null and a map that is not an object therefore look the same to
// callers.
const ChangeJson& changeMember(const ChangeJson& map, const std::string& key) {
    static const ChangeJson absent;
    if (!map.is_object()) {
        return absent;
    }
    const auto found = map.find(key);
    return found == map.end() ? absent : *found;
}

// Empty text leaves the value at its default kind, so the helpers below can pass an empty string
// for "nothing to show".
ChangeLogValue changeText(const QString& text) {
    ChangeLogValue value;
    if (!text.isEmpty()) {
        value.kind = ChangeLogValue::Kind::text;
        value.text = text;
    }
    return value;
}

// A member id as JSON: a number, or a text holding one.
std::optional<qint64> changeMemberId(const ChangeJson& value) {
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    // A number with a fraction loses it: 12.0 and 12.7 both give 12.
    if (value.is_number()) {
        return qint64(value.get<double>());
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole text must be a number: "12" gives 12, while "12a" or an empty text gives no
        // id.
        const qint64 id = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    return std::nullopt;
}

// A record value given as a map or as JSON text.
ChangeJson changeRecordMap(const ChangeJson& value) {
    if (value.is_string()) {
        // Parsing is told not to throw; broken text comes back as discarded and is turned into
        // null, which the readers can treat as no record.
        const ChangeJson parsed = ChangeJson::parse(value.get<std::string>(), nullptr, false);
        return parsed.is_discarded() ? ChangeJson() : parsed;
    }
    return value;
}

}  // namespace

// Gives one entry per log, in the order of the logs. A log without an update message or accounting
// item keeps its place with a default `item`, so positions still match.
QList<ChangeLogEntry> ChargeChangeLog::entries(const ImmutableList<ChatResponseSend>& logs) {
    QList<ChangeLogEntry> out;
    for (const ChatResponseSend& log : logs) {
        ChangeLogEntry entry;
        entry.msgId = log.msgId();
        entry.memId = log.memId();
        entry.localTime = DateTimeHelper::fromZone8ToLocal(ChatResponseSendExtension::server8Date(log));
        const auto& data = log.loadData();
        if (data && data->updateMessage()) {
            const auto& changed = (*data->updateMessage())->loadData();
            if (changed && changed->accountingItem()) {
                entry.item = changed->accountingItem()->toMap();
            }
        }
        out.append(std::move(entry));
    }
    return out;
}

// This form also decides whether two values are equal in rows(). Strings come without quotes, so 5
// and "5" match, and null matches an empty text. Everything else is compared as dumped JSON: 12
// differs from 12.0, and objects differ if their members are in another order.
QString ChargeChangeLog::textOf(const ChangeJson& value) {
    if (value.is_null()) {
        return {};
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

// Lists the changed keys in the order of `item`, then those found only in `next`. For {money: 5,
// desc: "a"} against {money: "5", desc: "b", store: "c"} the rows are desc and store; money gives
// the text 5 on both sides and is left out.
QList<ChangeLogRow> ChargeChangeLog::rows(const ChangeJson& item, const ChangeJson& next) {
    QList<ChangeLogRow> out;
    auto add = [&](const std::string& key) {
        const QString name = QString::fromStdString(key);
        if (key == "imageKeyList") {
            // The key list decides whether the pictures changed, but the row carries the picture
            // records, because value() takes the addresses from those.
            out.append({name, changeMember(item, "imageVOList"), changeMember(next, "imageVOList")});
        } else {
            out.append({name, changeMember(item, key), changeMember(next, key)});
        }
    };
    if (item.is_object()) {
        for (const auto& [key, value] : item.items()) {
            if (hiddenChangeKeys().contains(QString::fromStdString(key))) {
                continue;
            }
            if (textOf(value) == textOf(changeMember(next, key))) {
                continue;
            }
            add(key);
        }
    }
    if (next.is_object()) {
        for (const auto& [key, value] : next.items()) {
            // Keys that `item` also has were settled by the first loop, and adding them here would
            // repeat rows. If `item` is not an object, all keys of `next` that are not hidden
            // become rows.
            if (hiddenChangeKeys().contains(QString::fromStdString(key)) || (item.is_object() && item.contains(key))) {
                continue;
            }
            add(key);
        }
    }
    return out;
}

// Looks in the plain texts first, then among the charge panel's options, whose names can depend on
// the kind. An unknown key is returned unchanged, so its row still has a name.
QString ChargeChangeLog::label(const QString& key, std::optional<ChargeKind> kind) {
    using Option = ChargePanelAboveOption;
    // The table holds pointers to the text getters and not the texts, so it can be static while
    // the words come from the current language at each call.
    static const QHash<QString, S::Text> catalogue{
        {QStringLiteral("itemDate"), &S::chargeTime},
        {QStringLiteral("money"), &S::chargeMoney},
        {QStringLiteral("equation"), &S::chargeExpression},
        {QStringLiteral("categoryName"), &S::chargeCategory},
        {QStringLiteral("type"), &S::chargeKind},
        {QStringLiteral("foreignCurrency"), &S::accountCurrency},
    };
    static const QHash<QString, Option> options{
        {QStringLiteral("imageKeyList"), Option::image}, {QStringLiteral("memIds"), Option::member},
        {QStringLiteral("desc"), Option::desc},          {QStringLiteral("store"), Option::shop},
        {QStringLiteral("project"), Option::project},    {QStringLiteral("cashierId"), Option::cashier},
        {QStringLiteral("location"), Option::location},
    };
    if (const auto found = catalogue.constFind(key); found != catalogue.constEnd()) {
        return S::current()->text(*found);
    }
    if (const auto found = options.constFind(key); found != options.constEnd()) {
        // An unknown kind names the cashier row neutrally.
        return ChargePanelAboveOptionExtension::toName(*found, kind == ChargeKind::none ? std::nullopt : kind);
    }
    return key;
}

ChangeLogValue ChargeChangeLog::value(const QString& key, const ChangeJson& value) {
    if (key == QLatin1String("cashierId") || key == QLatin1String("memIds")) {
        ChangeLogValue out;
        // A single id is wrapped in an array so that both forms share the loop. [7, "8", 0] gives
        // 7 and 8, since ids must be above zero; null becomes [null] and ends as nothing.
        const ChangeJson list = value.is_array() ? value : ChangeJson::array({value});
        for (const ChangeJson& id : list) {
            if (const auto memberId = changeMemberId(id); memberId && *memberId > 0) {
                out.memberIds.append(*memberId);
            }
        }
        out.kind = out.memberIds.isEmpty() ? ChangeLogValue::Kind::nothing : ChangeLogValue::Kind::members;
        return out;
    }
    if (key == QLatin1String("imageKeyList")) {
        ChangeLogValue out;
        if (value.is_array()) {
            for (const ChangeJson& media : value) {
                const auto record = CommonResponseMediaVOItem::fromCache(media);
                if (!record) {
                    continue;
                }
                // Takes the first address that is not empty, from the smallest picture up to the
                // original medium. With no 240 address but a 480 one, the 480 is used; a record
                // with none adds no picture.
                for (const auto& url : {record->image240Url(), record->image480Url(), record->image960Url(),
                                        record->mediaUrl()}) {
                    if (url && !url->isEmpty()) {
                        out.imageUrls.append(*url);
                        break;
                    }
                }
            }
        }
        out.kind = out.imageUrls.isEmpty() ? ChangeLogValue::Kind::nothing : ChangeLogValue::Kind::images;
        return out;
    }
    if (key == QLatin1String("type")) {
        // The kind may be stored as a number or as text, and the parser gets it in the matching
        // form. Null or an unrecognised kind ends as an empty value.
        const QVariant raw = value.is_number() ? QVariant(value.get<qint64>()) : QVariant(textOf(value));
        const auto kind = value.is_null() ? std::nullopt : enumParse<ChargeKind>(raw);
        return changeText(kind ? ChargeKindExtension::toText(*kind) : QString());
    }
    if (key == QLatin1String("location")) {
        // The location may come as an object or as JSON text, so it is unpacked first; the
        // currency below is treated the same way.
        const auto location = LocationResult::fromCache(changeRecordMap(value));
        return changeText(location ? LocationResultExtension::getAddressFull(*location) : QString());
    }
    if (key == QLatin1String("foreignCurrency")) {
        const auto currency = ChargeCurrency::fromCache(changeRecordMap(value));
        return changeText(currency ? ChatCurrencyExtension::getCompareText(*currency) : QString());
    }
    if (key == QLatin1String("money")) {
        // Going through textOf() accepts both numbers and strings. "12.5" is shown as "12.50", and
        // text that is not an amount shows as empty.
        const auto amount = value.is_null() ? std::nullopt : Decimal::parse(QStringView(textOf(value)));
        return changeText(amount ? amount->toFixed(2) : QString());
    }
    return changeText(textOf(value));
}
