#pragma once

#include <QString>

#include <optional>

// Where a charge's category icon comes from when the reader knows only its ledger: the room data
// manager registers one in the service registry (it asks the ledger's categories and the icon
// catalogue); without it only a web address the charge carries is kept.
class ChatRoomDirectory {
public:
    // The picture of a category whose icon is not known anywhere.
    static inline const QString kDefaultCategoryIcon = QStringLiteral("assets/charge_icons/money_bag.png");

    virtual ~ChatRoomDirectory() = default;
    // The address of a category's icon in the ledger. Here: a given web address, else the default
    // icon; the room data manager also asks the ledger's categories and the icon catalogue.
    virtual QString getCategoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                                       const std::optional<QString>& categoryKey,
                                       const std::optional<QString>& iconUrl) const;

    // getCategoryIconUrl of the registered directory (of this class without one).
    static QString categoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                                   const std::optional<QString>& categoryKey, const std::optional<QString>& iconUrl);
    // `iconUrl` when it is a web address, else the default icon.
    static QString webAddressOrDefaultIcon(const std::optional<QString>& iconUrl);
};
