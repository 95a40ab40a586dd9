/*
 * Holds one copy of a room's id, ledger detail and categories, and answers the rows' lookups from
 * it. The member list and the admin flag are worked out once in the constructor, so later calls
 * only read them.
 */
#include "app/page/chat_room/view/chat_row_room.h"

#include "app/core/room/chat_room.h"

ChatRowRoom::ChatRowRoom(qint64 familyId, std::optional<FamilyResponseDetail> detail,
                         std::optional<ChargeResponseCategoryList> categories)
    : _familyId(familyId), _detail(std::move(detail)), _categories(std::move(categories)) {
    // Reads the field, not the parameter, which has been moved from by now. Without a detail the
    // member list stays empty and the admin flag false.
    if (_detail) {
        _totalMembers = FamilyResponseDetailExtenstion::totalMembers(*_detail);
        _userIsAdmin = FamilyResponseDetailExtenstion::userIsAdmin(*_detail);
    }
}

std::shared_ptr<const ChatRowRoom> ChatRowRoom::of(const ChatRoom& room) {
    return std::make_shared<const ChatRowRoom>(room.familyId(), room.familyDetail(), room.categories());
}

std::optional<ChargeResponseCategoryItem> ChatRowRoom::findCategory(const std::optional<QString>& key) const {
    return _categories ? ChargeResponseCategoryListExtension::findCategory(*_categories, _keyMap, key) : std::nullopt;
}

std::optional<ChargeResponseCategoryItem> ChatRowRoom::getCategoryParentBig(const std::optional<QString>& key) const {
    return _categories ? ChargeResponseCategoryListExtension::getCategoryParent(*_categories, key) : std::nullopt;
}

// Walks the list in order, so the first match wins, and returns a copy that does not depend on
// this object's lifetime.
std::optional<FamilyResponseMember> ChatRowRoom::memberOf(std::optional<qint64> memId) const {
    if (!memId) {
        return std::nullopt;
    }
    for (const FamilyResponseMember& member : _totalMembers) {
        if (member.memId() == *memId) {
            return member;
        }
    }
    return std::nullopt;
}
