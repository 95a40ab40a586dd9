#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/family/family_response_detail.h"

#include <QList>

#include <optional>

// What the chat and charge records read of a ledger's room: its stored ledger detail and category
// tree. The ledger room state implements it; the readers here derive members and the currency from
// the detail, so every room answers them alike.
class ChatRoomInfo {
public:
    virtual ~ChatRoomInfo() = default;

    virtual qint64 familyId() const = 0;
    // None while the ledger's detail has not been stored. The reference lives as long as the room; a
    // new detail replaces the value in place, so hold a copy across anything that may store one.
    virtual const std::optional<FamilyResponseDetail>& familyDetail() const = 0;
    // The big or small category with `key` in the stored tree; none without a tree.
    virtual std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>& key) const = 0;
    // The big category that holds the small category `key`; none for a big category's key.
    virtual std::optional<ChargeResponseCategoryItem> getCategoryParentBig(const std::optional<QString>& key) const = 0;

    // The ledger's currency; CNY without a detail or a currency.
    ChargeCurrency currency() const;
    // The detail's member with that id, removed members included; none without a detail.
    std::optional<FamilyResponseMember> getMember(std::optional<qint64> memId) const;
    // The first active member with that id as a chat member; none for a null or negative id.
    std::optional<ChatMember> getChatMember(std::optional<qint64> memId) const;
    // The active members as chat members; empty without a detail.
    QList<ChatMember> chatMembers() const;
    // The member id of `userId` in the ledger; 0 without a detail or such a member.
    qint64 memberIdOfUser(qint64 userId) const;
    // Whether the member `memId` stands for `userId`: the active member, or one of an earlier
    // membership the user left.
    bool isMemberOfUser(qint64 memId, qint64 userId) const;
};
