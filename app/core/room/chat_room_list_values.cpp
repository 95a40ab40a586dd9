// The room's recent values of the charge panel's options: the shops, projects and currencies the
// user picked last, a list per option in the values box under "<ledger>_<option>".

#include "app/core/room/chat_room.h"

#include "app/core/room/chat_room_box.h"
#include "app/generated/l10n.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/logger/log.h"

namespace {

using Json = nlohmann::ordered_json;

QStringList chatRoomTexts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// The values an option's list starts with; none for options without defaults.
std::optional<QStringList> chatRoomDefaultListValues(const QString& name) {
    // One value a line.
    if (name == QLatin1String("shop")) {
        return S::current()->roomDefaultShops().split(QLatin1Char('\n'));
    }
    if (name == QLatin1String("project")) {
        return S::current()->roomDefaultProjects().split(QLatin1Char('\n'));
    }
    if (name == QLatin1String("currency")) {
        return chatRoomTexts({"CNY", "USD", "EUR", "JPY", "GBP"});
    }
    return std::nullopt;
}

// The stored list of an option: a JSON array of texts, or such an array as text. Anything else
// (absent, another kind, an array holding something but texts) gives the option's defaults.
std::optional<QStringList> chatRoomStoredListValues(const std::shared_ptr<StorageBase>& box, const QString& key,
                                                    const QString& name) {
    const StorageValue value = chat_room_box::read(box, key);
    if (value.isNull()) {
        return chatRoomDefaultListValues(name);
    }
    try {
        const Json& json = value.json();
        if (json.is_string()) {
            QStringList list;
            for (const QString& text : bvListFromJson<QString>(QString::fromStdString(json.get<std::string>()))) {
                list << text;
            }
            return list;
        }
        if (!json.is_array()) {
            Log::e(QStringLiteral("ChatRoom: %1 is no list").arg(key));
            return chatRoomDefaultListValues(name);
        }
        QStringList list;
        for (const Json& element : json) {
            if (!element.is_string()) {
                throw std::runtime_error("an entry is no text: " + element.dump());
            }
            list << QString::fromStdString(element.get<std::string>());
        }
        return list;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("ChatRoom: %1 unreadable: %2").arg(key, QString::fromUtf8(error.what())));
        return chatRoomDefaultListValues(name);
    }
}

}  // namespace

QStringList ChatRoom::getListValues(const QString& name, int maxCount) const {
    const QString key = QString::number(_familyId) + QLatin1Char('_') + name;
    QStringList list = chatRoomStoredListValues(_valuesBox, key, name).value_or(QStringList());
    if (maxCount >= 1 && list.size() > maxCount) {
        list = list.mid(0, maxCount);
    }
    return list;
}

void ChatRoom::insertListValue(const QString& name, const QString& value) {
    if (value.isEmpty()) {
        return;
    }
    QStringList list = getListValues(name);
    if (const qsizetype at = list.indexOf(value); at >= 0) {
        list.removeAt(at);
    }
    list.prepend(value);
    if (list.size() > kListValuesMaxCount) {
        list.removeLast();
    }
    setListValues(name, list);
}

void ChatRoom::setListValues(const QString& name, const QStringList& values) {
    Json array = Json::array();
    for (const QString& value : values) {
        array.push_back(value.toStdString());
    }
    const QString key = QString::number(_familyId) + QLatin1Char('_') + name;
    chat_room_box::write(_valuesBox, key, StorageValue(std::move(array)));
    eventBus().fireMessage<XEvent::optionFieldUpdate>(name);
}

QStringList ChatRoom::shops() const {
    return getListValues(QStringLiteral("shop"));
}

QStringList ChatRoom::projects() const {
    return getListValues(QStringLiteral("project"));
}

QStringList ChatRoom::getCurrencyList() const {
    QStringList list = getListValues(QStringLiteral("currency"), kCurrencyListMaxCount);
    const QString code = currency().code().value_or(QString());
    list.removeAll(code);
    list.prepend(code);
    return list.mid(0, kCurrencyListMaxCount);
}

bool ChatRoom::doEditListValuesItem(ChargePanelAboveOption option, std::optional<QString> oldValue,
                                    const QString& text, bool updateList) {
    if (text.isEmpty()) {
        return false;
    }
    if (!updateList) {
        // Departure: nothing stored without `updateList`, not the text put in without its duplicate removed: the
        // statistics filter, which leaves the ledger's lists alone, would write its text there, twice if listed.
        return true;
    }
    const QString name = enumName(option);
    QStringList list = getListValues(name);
    if (text != oldValue.value_or(QString()) || !list.contains(text)) {
        list.removeAll(text);
    }
    const qsizetype at = oldValue ? list.indexOf(*oldValue) : -1;
    if (at >= 0) {
        list[at] = text;
    } else {
        list.prepend(text);
    }
    setListValues(name, list);
    return true;
}
