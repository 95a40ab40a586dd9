#pragma once

#include "app/core/model/chat/chat_room_info.h"

#include <QString>

#include <memory>
#include <optional>

// The signed-in user's rooms by ledger id, for readers that are given no room. The room data
// manager registers one in the service registry; without it no room is found.
class ChatRoomDirectory {
public:
    // The picture of a category whose icon is not known anywhere.
    static inline const QString kDefaultCategoryIcon = QStringLiteral("assets/charge_icons/money_bag.png");

    virtual ~ChatRoomDirectory() = default;
    virtual std::shared_ptr<const ChatRoomInfo> findRoom(qint64 familyId) const = 0;
    // The address of a category's icon in the ledger. Here: a given web address, else the default
    // icon; the room data manager also asks the ledger's categories and the icon catalogue.
    virtual QString getCategoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                                       const std::optional<QString>& categoryKey,
                                       const std::optional<QString>& iconUrl) const;

    // The registered directory's room of `familyId`; none for a null id or without a directory.
    static std::shared_ptr<const ChatRoomInfo> find(std::optional<qint64> familyId);
    // getCategoryIconUrl of the registered directory (of this class without one).
    static QString categoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                                   const std::optional<QString>& categoryKey, const std::optional<QString>& iconUrl);
    // `iconUrl` when it is a web address, else the default icon.
    static QString webAddressOrDefaultIcon(const std::optional<QString>& iconUrl);
};
