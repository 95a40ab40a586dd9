#pragma once

#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"

#include <QList>

#include <optional>

// Who may do what with one member of a ledger, for the viewer `userId`. Evaluated at each use from
// the cached ledger, so a change of manager shows at once. Only the ledger's manager unbinds another
// user; a user may always unbind their own member (leaving the ledger); the manager's member is never
// unbound from here. Whoever may edit members (the manager, or everyone where invitations are open)
// is offered to invite into a member. The server checks the same rights again.
struct FamilyMemberRules {
    bool known = false;          // the member was found
    bool isMe = false;           // bound to the viewer
    bool isAdminUser = false;    // the viewer manages the ledger
    bool isAdminMember = false;  // the member is the manager's
    bool canEditMember = false;  // manager, or invitations open to every member
    bool hasUser = false;        // the member is bound to a user

    static FamilyMemberRules of(const std::optional<FamilyResponseDetail>& ledger,
                                const std::optional<FamilyResponseMember>& member, qint64 userId);

    bool showDisBind() const { return known && hasUser && !isAdminMember && (isMe || isAdminUser); }
    bool showInvite() const { return known && canEditMember && !isMe && !hasUser; }
    // Editing the member: the manager, or the member's own user.
    bool showEdit() const { return known && (isAdminUser || isMe); }
    bool showRecords() const { return isAdminUser || isMe; }
    // Saving from the member editor: adding needs the right to add members; editing, the manager or
    // the member's own user (a member the cache does not hold, the manager only).
    bool maySave(bool adding) const { return adding ? canEditMember : (isAdminUser || isMe); }
};

class FamilyMemberLists {
public:
    // The members whose user may be unbound from them in one go: active, bound to a user and not
    // the manager's, in the ledger's order.
    static QList<FamilyResponseMember> unbindCandidates(const FamilyResponseDetail& ledger);
    // The invitation records of one member: those under its current name (all without a member).
    static QList<FamilyResponseMemberInvitedRecord> recordsOf(const QList<FamilyResponseMemberInvitedRecord>& records,
                                                              const std::optional<FamilyResponseMember>& member);
};
