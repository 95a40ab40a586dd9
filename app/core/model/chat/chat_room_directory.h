#pragma once

#include <QString>

#include <optional>

class ChatRoomInfo;

// What a record's reader asks when it knows only the ledger: the ledger's room, and where a charge's
// category icon comes from. The room data manager registers one in the service registry (its rooms;
// it asks the ledger's categories and the icon catalogue); without it no room is found and only a web
// address the charge carries is kept.
class ChatRoomDirectory {
public:
    // The picture of a category whose icon is not known anywhere.
    static inline const QString kDefaultCategoryIcon = QStringLiteral("assets/charge_icons/money_bag.png");

    virtual ~ChatRoomDirectory() = default;
    // The signed-in user's room of the ledger; none here. Valid until the next change of the rooms.
    virtual const ChatRoomInfo* roomInfo(std::optional<qint64> familyId) const;
    // roomInfo of the registered directory; none without one.
    static const ChatRoomInfo* findRoom(std::optional<qint64> familyId);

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
