#pragma once

#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/charge/charge_response_category_list.h"

#include <QList>

#include <memory>
#include <optional>

class ChatRoom;

// A ledger's room as the painted rows read it, copied once: the stored detail and category tree are
// parsed when the copy is made, not again for every row and paint. The screen takes a new copy when
// the ledger or its categories change.
class ChatRowRoom : public ChatRoomInfo {
public:
    ChatRowRoom(qint64 familyId, std::optional<FamilyResponseDetail> detail,
                std::optional<ChargeResponseCategoryList> categories);
    static std::shared_ptr<const ChatRowRoom> of(const ChatRoom& room);

    qint64 familyId() const override { return _familyId; }
    const std::optional<FamilyResponseDetail>& familyDetail() const override { return _detail; }
    std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>& key) const override;
    std::optional<ChargeResponseCategoryItem> getCategoryParentBig(const std::optional<QString>& key) const override;

    // Every member, removed ones included, in the ledger's order.
    const QList<FamilyResponseMember>& totalMembers() const { return _totalMembers; }
    // The first member with that id; none for a missing id.
    std::optional<FamilyResponseMember> memberOf(std::optional<qint64> memId) const;
    bool userIsAdmin() const { return _userIsAdmin; }

private:
    qint64 _familyId;
    std::optional<FamilyResponseDetail> _detail;
    std::optional<ChargeResponseCategoryList> _categories;
    mutable ChargeCategoryKeyMap _keyMap;
    QList<FamilyResponseMember> _totalMembers;
    bool _userIsAdmin = false;
};
