#pragma once

#include <QString>

#include <optional>

// The server's catalogue of category icons, as the room data manager needs it. The common
// controller keeps the catalogue and implements this; start-up hands it to the room data manager
// (the controller's area sits above this one and may not be named from here).
class ChargeIconCatalogue {
public:
    virtual ~ChargeIconCatalogue() = default;
    // The address of the icon `iconId`; none without a catalogue or such an icon.
    virtual std::optional<QString> findById(std::optional<qint64> iconId) const = 0;
};
