#pragma once

#include <QString>

#include <optional>

// The server's catalogue of category icons, as the room data manager needs it. The common
// controller, which keeps the catalogue, may register itself under this type; without it the
// catalogue is read from where the common controller stores it (the common box's "_iconlist").
class ChargeIconCatalogue {
public:
    static inline const QString kIconListKey = QStringLiteral("_iconlist");

    virtual ~ChargeIconCatalogue() = default;
    // The address of the icon `iconId`; none without a catalogue or such an icon.
    virtual std::optional<QString> findById(std::optional<qint64> iconId) const = 0;

    // The registered catalogue's answer, else the stored catalogue's.
    static std::optional<QString> find(std::optional<qint64> iconId);
};
