/*
 * Answers member and currency questions from the ledger detail that the implementing room supplies
 * through familyDetail. Nothing is cached, so each call reflects the detail stored at that moment,
 * and each method has its own answer for a missing detail.
 */
#include "app/core/model/chat/chat_room_info.h"

ChargeCurrency ChatRoomInfo::currency() const {
    if (const auto& detail = familyDetail()) {
        if (auto currency = FamilyResponseDetailExtension::chargeCurrency(*detail)) {
            return *currency;
        }
    }
    return chargeCurrencyDefaultValue();
}

std::optional<FamilyResponseMember> ChatRoomInfo::getMember(std::optional<qint64> memId) const {
    const auto& detail = familyDetail();
    if (!detail) {
        return std::nullopt;
    }
    return FamilyResponseDetailExtenstion::findMember(*detail, memId);
}

std::optional<ChatMember> ChatRoomInfo::getChatMember(std::optional<qint64> memId) const {
    // Only null and negative ids are refused here; 0 goes on to the search.
    if (!memId || *memId < 0) {
        return std::nullopt;
    }
    const auto& detail = familyDetail();
    if (!detail) {
        return std::nullopt;
    }
    // Walks the detail's own list: no list of the active members is made for one lookup.
    for (const FamilyResponseMember& member : detail->members()) {
        // An unset delete flag counts as active. A removed entry doesn't end the search, so a
        // later active entry with the same id is still found.
        if (member.memId() == *memId && !member.delete_().value_or(false)) {
            return FamilyResponseMemberToChatMemember::toChatMemeber(member);
        }
    }
    return std::nullopt;
}

QList<ChatMember> ChatRoomInfo::chatMembers() const {
    QList<ChatMember> members;
    if (const auto& detail = familyDetail()) {
        members.reserve(detail->members().size());
        for (const FamilyResponseMember& member : detail->members()) {
            if (!member.delete_().value_or(false)) {
                members.append(FamilyResponseMemberToChatMemember::toChatMemeber(member));
            }
        }
    }
    return members;
}

qint64 ChatRoomInfo::memberIdOfUser(qint64 userId) const {
    const auto& detail = familyDetail();
    return detail ? FamilyResponseDetailExtenstion::memberIdOfUser(*detail, userId) : 0;
}

bool ChatRoomInfo::isMemberOfUser(qint64 memId, qint64 userId) const {
    // An unset user or member is passed as 0, and this keeps it from matching anything.
    if (memId <= 0 || userId <= 0) {
        return false;
    }
    const auto& detail = familyDetail();
    if (!detail) {
        return false;
    }
    for (const FamilyResponseMember& member : detail->members()) {
        if (member.memId() == memId) {
            // The first entry with the id decides, and removed entries are not skipped as in
            // getChatMember; skipping them would make a user's messages from an earlier membership
            // look like someone else's.
            return FamilyResponseMemberExtenstion::isUserMember(member, userId);
        }
    }
    return false;
}
