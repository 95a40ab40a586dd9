#pragma once

#include "common/utils/data_model/record.h"
#include "common/utils/event/x_event.h"

#include <QList>
#include <QStringList>

#include <optional>

// A geocoded position: the coordinates the location service reports and the address parts it
// resolves for them. Stored with charges and the input bar, so it has the cache readers.
#define LOCATION_RESULT_FIELDS(F)  \
    F(double, latitude, optional)  \
    F(double, longitude, optional) \
    F(double, altitude, optional)  \
    F(QString, country, optional)  \
    F(QString, province, optional) \
    F(QString, city, optional)     \
    F(QString, district, optional) \
    F(QString, town, optional)     \
    F(QString, street, optional)   \
    F(QString, streetNum, optional) \
    F(QString, nearby, optional)
QB_RECORD(LocationResult, LOCATION_RESULT_FIELDS)

// A new place of the location service, or none when it has none (any more).
QB_EVENT_PAYLOAD(location, std::optional<LocationResult>)

class LocationResultExtension {
public:
    using Entries = QList<std::pair<QString, QString>>;

    // Coordinates and at least a city or a street.
    static bool hasValue(const LocationResult& location);
    // Latitude, longitude, altitude when all three are set; empty otherwise.
    static QList<double> gpsList(const LocationResult& location);
    // The most precise address part set, from the street up to the country; "无" / "none" without any.
    static QString addressKey(const LocationResult& location);
    // The non-empty address parts keyed by field name (the country left out when it is China and
    // `withChina` is false), then with `addGps` the coordinates as texts.
    static Entries getMapEntries(const LocationResult& location, bool addGps = false, bool withChina = true);
    // getMapEntries as the text map a charge carries to the server.
    static nlohmann::ordered_json toServerMap(const LocationResult& location, bool addGps, bool withChina = true);
    static QStringList getAddressList(const LocationResult& location, bool withChina);
    static QString getAddressFull(const LocationResult& location, bool withChina = true);
    // City, district, town, street and nearby place (the country when abroad); no province, no number.
    static QString getAddressShort(const LocationResult& location, bool withNearBy = true);
};
