#include "app/utils/location/location_source.h"

#include <QStringList>

namespace {

std::optional<QString> presentText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

LocationResult LocationFix::toLocationResult() const {
    return LocationResult([this](LocationResultBuilder& b) {
        b.latitude() = latitude;
        b.longitude() = longitude;
        b.altitude() = altitude;
        b.country() = presentText(country);
        b.province() = presentText(province);
        b.city() = presentText(city);
        b.district() = presentText(district);
        b.town() = presentText(town);
        b.street() = presentText(street);
        b.nearby() = presentText(locationDescription);
        if (!streetNumber.isEmpty()) {
            b.streetNum() = streetNumber;
        } else if (!address.isEmpty()) {
            // The number is what follows the street in the address ("...建国路88号" gives "88号").
            // not a catalogue text: the road word of a Chinese address, when the street is unknown.
            const QString separator = street.isEmpty() ? QStringLiteral("路") : street;
            const QStringList pieces = address.split(separator);
            if (pieces.size() >= 2) {
                b.streetNum() = pieces.at(1);
            }
        }
    });
}
