/*
 * Works out the viewer's rights from the ledger and the member separately, and picks members and
 * invitation records for the lists. Either input may be absent: the flags that depend on it then
 * keep their false defaults.
 */
#include "app/page/family/kit/family_member_rules.h"

FamilyMemberRules FamilyMemberRules::of(const std::optional<FamilyResponseDetail>& ledger,
                                        const std::optional<FamilyResponseMember>& member, qint64 userId) {
    FamilyMemberRules rules;
    rules.known = member.has_value();
    if (ledger) {
        rules.isAdminUser = FamilyResponseDetailExtenstion::isAdmin(*ledger, userId);
        // The manager may always edit; for anyone else it depends on the ledger's option, so with
        // creator-only invitations a plain member gets false.
        rules.canEditMember =
            rules.isAdminUser || !FamilyResponseDetailExtenstion::optionOnlyCreatorInvite(*ledger);
    }
    if (member) {
        // Needs no ledger, so viewers can still edit their own member when the ledger is absent.
        rules.isMe = FamilyResponseMemberExtenstion::isUserMember(*member, userId);
        rules.isAdminMember = FamilyResponseMemberExtenstion::isAdminMember(*member);
        // A missing id and 0 both count as no user.
        rules.hasUser = member->userId().value_or(0) > 0;
    }
    return rules;
}

QList<FamilyResponseMember> FamilyMemberLists::unbindCandidates(const FamilyResponseDetail& ledger) {
    QList<FamilyResponseMember> out;
    for (const FamilyResponseMember& member : FamilyResponseDetailExtenstion::activeMembers(ledger)) {
        if (member.userId().value_or(0) > 0 && !FamilyResponseMemberExtenstion::isAdminMember(member)) {
            out << member;
        }
    }
    return out;
}

QList<FamilyResponseMemberInvitedRecord> FamilyMemberLists::recordsOf(
    const QList<FamilyResponseMemberInvitedRecord>& records, const std::optional<FamilyResponseMember>& member) {
    if (!member) {
        return records;
    }
    QList<FamilyResponseMemberInvitedRecord> out;
    for (const FamilyResponseMemberInvitedRecord& record : records) {
        // Matched by name alone, so records made under a member's earlier name drop out after a
        // rename.
        if (record.name() == member->name()) {
            out << record;
        }
    }
    return out;
}
