/*
 * Derives texts and maps from a LocationResult without changing it. getMapEntries is the core: it
 * picks the filled fields in one fixed order, and the server map, the address list and the full
 * address are all built from it, so a change of order or keys there shows in each. The short
 * address and the address key follow their own rules.
 */
#include "app/utils/location/result/location_result.h"

#include "app/generated/l10n.h"
#include "common/utils/locale/locale_texts.h"

QB_RECORD_IMPL(LocationResult, LOCATION_RESULT_FIELDS)

namespace {
// not a catalogue text: the country as the location service names it.
const QString china = QStringLiteral("中国");

// Absent and empty text count the same here, unlike the bare presence checks in hasValue and
// addressKey.
bool isSet(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}
}  // namespace

// Coordinates alone are not enough: a city or a street must be present too. Only presence counts,
// so a latitude of 0.0 passes.
bool LocationResultExtension::hasValue(const LocationResult& location) {
    return location.latitude() && location.longitude() && (location.city() || location.street());
}

// All three numbers or none: without an altitude the list is empty, not two long.
QList<double> LocationResultExtension::gpsList(const LocationResult& location) {
    if (location.latitude() && location.longitude() && location.altitude()) {
        return {*location.latitude(), *location.longitude(), *location.altitude()};
    }
    return {};
}

// Goes from the most precise part to the widest and takes the first one present; the localized
// "none" text stands in when all are absent.
QString LocationResultExtension::addressKey(const LocationResult& location) {
    for (const auto* part : {&location.street(), &location.town(), &location.city(), &location.province(),
                             &location.country()}) {
        if (*part) {
            return **part;
        }
    }
    return S::current()->none();
}

LocationResultExtension::Entries LocationResultExtension::getMapEntries(const LocationResult& location,
                                                                        bool addGps, bool withChina) {
    Entries entries;
    const auto addText = [&](const char* key, const std::optional<QString>& text) {
        if (isSet(text)) {
            entries.append({QLatin1String(key), *text});
        }
    };
    // An absent country also differs from `china` and enters the branch, but addText then drops
    // it.
    if (withChina || location.country() != china) {
        addText("country", location.country());
    }
    addText("province", location.province());
    addText("city", location.city());
    addText("district", location.district());
    addText("town", location.town());
    addText("street", location.street());
    addText("streetNum", location.streetNum());
    addText("nearby", location.nearby());
    if (addGps) {
        const auto addNumber = [&](const char* key, const std::optional<double>& value) {
            if (value) {
                entries.append({QLatin1String(key), realText(*value)});
            }
        };
        addNumber("latitude", location.latitude());
        addNumber("longitude", location.longitude());
        addNumber("altitude", location.altitude());
    }
    return entries;
}

nlohmann::ordered_json LocationResultExtension::toServerMap(const LocationResult& location, bool addGps,
                                                            bool withChina) {
    // The ordered type keeps the entries in the order getMapEntries gives them; the plain json
    // type would sort the keys.
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto& [key, text] : getMapEntries(location, addGps, withChina)) {
        map[key.toStdString()] = text.toStdString();
    }
    return map;
}

QStringList LocationResultExtension::getAddressList(const LocationResult& location, bool withChina) {
    QStringList texts;
    for (const auto& entry : getMapEntries(location, false, withChina)) {
        texts.append(entry.second);
    }
    return texts;
}

QString LocationResultExtension::getAddressFull(const LocationResult& location, bool withChina) {
    return joinTexts(getAddressList(location, withChina));
}

QString LocationResultExtension::getAddressShort(const LocationResult& location, bool withNearBy) {
    // Collected from the end towards the front.
    QStringList pieces;
    if (withNearBy && isSet(location.nearby())) {
        pieces.prepend(preCommaText(*location.nearby()));
    }
    if (isSet(location.street())) {
        pieces.prepend(*location.street());
    }
    // The town only fills a gap: it appears when nothing more precise was collected or the
    // district is missing. With 北京市, 朝阳区, a town and 建国路, the pieces are 北京市, 朝阳区, 建国路; without
    // the street, the town takes the last place.
    if (isSet(location.town()) && (pieces.isEmpty() || !isSet(location.district()))) {
        pieces.prepend(*location.town());
    }
    // District before city, because each prepend goes to the front and the city must end up first.
    for (const auto* part : {&location.district(), &location.city()}) {
        if (isSet(*part)) {
            pieces.prepend(**part);
        }
    }
    if (isSet(location.country()) && *location.country() != china) {
        pieces.prepend(*location.country());
    }
    return joinTexts(pieces);
}
