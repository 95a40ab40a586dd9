/*
 * Handlers over the shared server state that edit the member list of a ledger and carry
 * invitations from sending to answer. A handler that changes something first finds the ledger,
 * then tests rights and input, and touches the state after the last refusal, so a refused request
 * leaves the ledger as it was. Two marks run through them all: a removed member stays in the list
 * with deleted set, and a userId of 0 means that no user stands behind the member. Inviting and
 * applying fill such free members, unbinding frees them again, and both ways of joining add a new
 * member when no free one fits.
 */
#include "tests/server/member_endpoints.h"

#include "tests/server/family_endpoints.h"
#include "tests/server/loopback_constants.h"
#include "tests/server/upload_store.h"
#include "tests/server/zone_time.h"

#include <algorithm>

namespace qbtest {

namespace {

using Access = ServerContext::Access;

// Administrators may always change members; others unless only administrators may invite.
bool canEditMembers(const LedgerRecord& ledger, qint64 userId) {
    // With creatorInvite at 0 this is true even for a user outside the ledger, so the ledger
    // passed in must come from a lookup made for the caller.
    return ledger.isAdmin(userId) || ledger.creatorInvite <= 0;
}

// Applies name, type and birthday of a member form, and its picture when one came.
std::optional<Reply> applyMemberForm(ServerContext& context, Call& call, MemberRecord& member) {
    // A field missing from the form leaves the member as it is, which lets adding and updating
    // share this code. Fields are written one by one, so a good name followed by a type of 7
    // returns a refusal with the name already set. Callers therefore pass a member that is not in
    // the ledger yet, or a copy.
    if (auto name = call.params.text("name")) {
        // The size counts bytes: 96 bytes hold 32 Chinese characters in UTF-8.
        if (name->empty() || name->size() > 96) {
            return Refusal::badRequest("成员名称不正确");
        }
        member.name = *name;
    }
    if (auto type = call.params.integer("type")) {
        // The range is tested on the 64-bit value, before the cast to int could cut a large number
        // down to one that looks valid.
        if (*type < 0 || *type > 3) {
            return Refusal::badRequest("成员类型不正确");
        }
        member.type = static_cast<int>(*type);
    }
    // An empty text clears the birthday, while a missing one keeps it.
    if (auto birthday = call.params.text("birthday")) {
        member.birthday = *birthday;
    }
    // The picture comes last so that no file is kept for a form refused over its name or type.
    if (const ReceivedPart* icon = call.params.file("iconImgFile")) {
        const std::string key = UploadStore::keep(context, call, *icon);
        if (key.empty()) {
            return Refusal::badRequest("文件无法保存");
        }
        member.icon = "/files/" + key;
    }
    // No reply means that the whole form was applied.
    return std::nullopt;
}

// A status other than added or rejected, such as inviting, reads as pending.
std::string invitationStatusText(int status) {
    switch (status) {
        case member_status::added:
            return "已加入";
        case member_status::rejected:
            return "已拒绝";
        default:
            return "待处理";
    }
}

}  // namespace

// The handlers hold the context by reference, so it must outlive them.
void installMemberEndpoints(ServerContext& context) {
    context.api("POST", "/family/member/add", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        if (!canEditMembers(*ledger, call.userId)) {
            return Refusal::forbidden("需要账本管理员才能进行操作。");
        }
        // The form treats the name as optional, but a new member needs one; a missing name and an
        // empty one are refused alike.
        if (call.params.text("name").value_or("").empty()) {
            return Refusal::badRequest("成员名称不正确");
        }
        // The defaults are set before the form is applied, so a type in the form replaces the 3,
        // while the status stays at notInvited whatever is sent.
        MemberRecord member;
        member.familyId = ledger->familyId;
        member.type = 3;
        member.status = member_status::notInvited;
        if (auto refused = applyMemberForm(context, call, member)) {
            return *refused;
        }
        // The number is taken once the form has passed, so a refused request uses none up.
        member.memId = call.state.nextMemberId++;
        ledger->members.push_back(member);
        announceLedgerChange(context, call, *ledger, change_type::none);
        Json reply{{"memId", member.memId}, {"familyId", member.familyId}, {"name", member.name}};
        // Birthday and picture are left out of the reply when empty, not sent as empty texts.
        if (!member.birthday.empty()) {
            reply["birthday"] = member.birthday;
        }
        if (!member.icon.empty()) {
            reply["icon"] = member.icon;
            reply["iconUrl"] = call.address(member.icon);
        }
        reply["status"] = member.status;
        return Reply::ok(std::move(reply));
    });

    context.api("POST", "/family/member/update", Access::signedIn, [&context](Call& call) {
        const qint64 memId = call.params.integer("memId").value_or(0);
        // The request names no ledger, so all are searched. Ledgers the caller does not belong to
        // are skipped, and a member of one of them is answered as unknown rather than forbidden.
        for (auto& [id, ledger] : call.state.ledgers) {
            MemberRecord* member = ledger.deleted ? nullptr : ledger.member(memId);
            if (member == nullptr || member->deleted || !ledger.hasUser(call.userId)) {
                continue;
            }
            // One's own member, or any member for the manager.
            if (member->userId != call.userId && !ledger.isAdmin(call.userId)) {
                return Refusal::forbidden("需要账本管理员才能进行操作。");
            }
            // The form works on a copy, which replaces the member once every field has passed;
            // otherwise a refusal over the type could leave a new name behind.
            MemberRecord changed = *member;
            if (auto refused = applyMemberForm(context, call, changed)) {
                return *refused;
            }
            *member = changed;
            announceLedgerChange(context, call, ledger, change_type::none);
            return Reply::ok();
        }
        return Refusal::member();
    });

    // Removes members of ledgers the caller manages; none is removed unless all may be.
    auto removeMembers = [&context](Call& call, const std::vector<qint64>& memIds) {
        // The first pass finds and checks all the ids, the second marks them, so with ids 4, 5 and
        // an unknown 9 neither 4 nor 5 is removed. The pairs point into the member lists, so
        // nothing may be added to those lists before the second pass is done.
        std::vector<std::pair<LedgerRecord*, MemberRecord*>> found;
        // An id given twice passes twice, as nothing is marked yet; it is then announced twice and
        // marked again without further effect.
        for (qint64 memId : memIds) {
            bool ok = false;
            for (auto& [id, ledger] : call.state.ledgers) {
                MemberRecord* member = ledger.deleted ? nullptr : ledger.member(memId);
                if (member == nullptr || member->deleted) {
                    continue;
                }
                // Only the manager removes members, and nobody removes themself here.
                if (!ledger.isAdmin(call.userId) || member->userId == call.userId) {
                    return Refusal::forbidden("需要账本管理员才能进行操作。");
                }
                found.emplace_back(&ledger, member);
                ok = true;
                break;
            }
            // One id that is in no ledger, or already removed, refuses the whole request.
            if (!ok) {
                return Refusal::member();
            }
        }
        for (auto& [ledger, member] : found) {
            // Told while the member is still listed: a user removed hears of it as the others do.
            announceLedgerChange(context, call, *ledger, change_type::none);
            member->deleted = true;
        }
        return Reply::ok();
    };

    // The lambda is captured by value because the local removeMembers is gone when the request
    // arrives; the copy still refers to the same context.
    context.api("POST", "/family/member/delete", Access::signedIn, [removeMembers](Call& call) {
        const auto memId = call.params.integer("memId");
        if (!memId) {
            return Refusal::badRequest();
        }
        // A member that stands for a user goes only with the administrator's SMS code.
        for (auto& [id, ledger] : call.state.ledgers) {
            // This runs before removeMembers looks at rights, so a caller without the code hears
            // of the code first, even if the removal would be forbidden anyway. Members with
            // userId 0 need no code.
            const MemberRecord* member = ledger.deleted ? nullptr : ledger.member(*memId);
            if (member != nullptr && member->userId > 0 && !isSmsCode(call.params.text("validateCode").value_or(""))) {
                return Reply::fail(server_code::wrongCode, "验证码错误");
            }
        }
        return removeMembers(call, {*memId});
    });

    context.api("POST", "/family/member/deleteMany", Access::signedIn, [removeMembers](Call& call) {
        const auto memIds = call.params.integers("memIds");
        // An empty list is refused here because removeMembers would answer it with success without
        // having removed anything.
        if (!memIds || memIds->empty()) {
            return Refusal::badRequest();
        }
        return removeMembers(call, *memIds);
    });

    context.api("POST", "/family/member/leave", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        // The last administrator hands the ledger over before leaving it to others.
        const bool admin = ledger->isAdmin(call.userId);
        // Another administrator counts if still listed and bound to a user, since nobody could act
        // for an unbound one.
        const bool otherAdmin = std::any_of(ledger->members.begin(), ledger->members.end(), [&](const MemberRecord& m) {
            return !m.deleted && m.manageFlag == 1 && m.userId > 0 && m.userId != call.userId;
        });
        // Unbound members do not count as others. A sole administrator whose ledger otherwise
        // holds just unbound members may leave; with one other bound user and no second
        // administrator the request is refused.
        const bool othersBound =
            std::any_of(ledger->members.begin(), ledger->members.end(),
                        [&](const MemberRecord& m) { return !m.deleted && m.userId > 0 && m.userId != call.userId; });
        if (admin && !otherAdmin && othersBound) {
            return Refusal::forbidden("请先转让账本");
        }
        // The entry is marked, not erased, so code that walks the members has to test deleted, as
        // the two counts above do.
        for (auto& m : ledger->members) {
            if (m.userId == call.userId) {
                m.deleted = true;
            }
        }
        announceLedgerChange(context, call, *ledger, change_type::none);
        return Reply::ok();
    });

    context.api("POST", "/family/member/disbind", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        MemberRecord* member = ledger->member(call.params.integer("memId").value_or(0));
        // A member without a user has nothing to unbind and is answered like an unknown one.
        if (member == nullptr || member->deleted || member->userId <= 0) {
            return Refusal::member();
        }
        // One's own member (leaving), or another user's for the manager.
        if (member->userId != call.userId && !ledger->isAdmin(call.userId)) {
            return Refusal::forbidden("需要账本管理员才能进行操作。");
        }
        // Tested after the rights, so it also stops administrators from unbinding themselves;
        // their way out is the leave request with its check for a successor.
        if (member->manageFlag == 1) {
            return Refusal::forbidden("管理员不能解绑");
        }
        // Told while the user is still bound: the user unbound hears of it as the others do.
        announceLedgerChange(context, call, *ledger, change_type::none);
        // The entry keeps its name, type and picture and becomes a free member, which a later
        // invitation or application can bind again.
        member->userId = 0;
        member->status = member_status::notInvited;
        return Reply::ok();
    });

    context.api("POST", "/family/member/invite", Access::signedIn, [&context](Call& call) {
        const qint64 masterId = call.params.integer("master").value_or(0);
        LedgerRecord* ledger = nullptr;
        // The request gives the inviting member instead of a ledger, so the ledger is the one of
        // the caller's in which myMember finds that member. The loop runs on after a hit, and the
        // last match would count.
        for (LedgerRecord* candidate : call.state.ledgersOf(call.userId)) {
            if (call.myMember(*candidate, masterId) != nullptr) {
                ledger = candidate;
            }
        }
        if (ledger == nullptr) {
            return Refusal::member();
        }
        if (!canEditMembers(*ledger, call.userId)) {
            return Refusal::forbidden("需要账本管理员才能进行操作。");
        }
        // The target is optional. Without one, acceptance creates a new member; with one, it must
        // be listed and free, since binding it would otherwise push out the user it stands for.
        const qint64 targetId = call.params.integer("target").value_or(0);
        MemberRecord* target = targetId > 0 ? ledger->member(targetId) : nullptr;
        if (targetId > 0 && (target == nullptr || target->deleted || target->userId > 0)) {
            return Refusal::member();
        }
        const std::string phone = call.params.text("phone").value_or("");
        if (phone.empty()) {
            return Refusal::badRequest("手机号不正确");
        }
        // A number without an account ends here, before an invitation is stored, so nothing is
        // left pending for it.
        const UserRecord* invitee = call.state.userByPhone(phone);
        if (invitee == nullptr) {
            // No account for the number: the client falls back to sharing a link.
            return Reply::fail(server_code::inviteByLink, "该手机号尚未注册，请分享邀请链接");
        }
        if (ledger->hasUser(invitee->userId)) {
            return Refusal::badRequest("已是账本成员");
        }
        // The target is stored with the invitation, because the member is bound when the answer
        // comes and not now.
        const qint64 inviteId = call.state.addInvitation(
            ledger->familyId, masterId, phone, call.params.text("inviteMsg").value_or(""), targetId, call.now);
        // Set here directly because the announcement to the ledger below is made just for
        // invitations with a target.
        call.changed = true;
        // The invitee is not in the ledger yet: the notice reaches them alone and is not listed.
        Json notice{
            {"familyId", ledger->familyId},
            {"guid", "invite-" + std::to_string(inviteId)},
            {"serverDate", zone_time::zone8Text(call.now)},
            {"memId", masterId},
            {"loadDataType", load_type::statusFamilyChanged},
            {"loadData",
             {{"familyDetailChange", {{"familyId", ledger->familyId}, {"familyChangeType", change_type::invited}}}}}};
        context.pushToUser(invitee->userId, "FAMILY_MESSAGE_STATUS_TEXT",
                           Json{{"businessType", "FAMILY_MESSAGE_STATUS_TEXT"},
                                {"familyId", ledger->familyId},
                                {"senderId", masterId},
                                {"data", std::move(notice)}});
        // An invitation without a target concerns no listed member, so the ledger is not told
        // until it is answered.
        if (target != nullptr) {
            announceLedgerChange(context, call, *ledger, change_type::none);
        }
        return Reply::ok();
    });

    context.api("GET", "/family/member/invitingMessage", Access::signedIn, [](Call& call) {
        Json list = Json::array();
        const std::string phone = call.me().phone;
        for (const auto& invitation : call.state.invitations) {
            const LedgerRecord* ledger = call.state.ledger(invitation.familyId);
            // Invitations are matched by phone number, not by user id. Answered ones, and those
            // whose ledger is not found, are left out.
            if (invitation.phone != phone || invitation.status != member_status::inviting || ledger == nullptr) {
                continue;
            }
            const MemberRecord* master = ledger->member(invitation.masterMemId);
            Json entry{{"inviteId", invitation.inviteId}};
            if (master != nullptr && !master->icon.empty()) {
                entry["masterIconUrl"] = call.address(master->icon);
            }
            // An inviter who can't be found gives an empty name; the invitation is still listed
            // and can be answered.
            entry["masterName"] = master != nullptr ? master->name : std::string();
            entry["title"] = "邀请您加入账本「" + ledger->name + "」";
            entry["message"] = invitation.message;
            list.push_back(std::move(entry));
        }
        return Reply::ok(std::move(list));
    });

    context.api("GET", "/family/invitedRecord", Access::signedIn, [](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        Json list = Json::array();
        // Answered invitations are listed too, unlike in the invitee's own list above.
        for (const auto& invitation : call.state.invitations) {
            if (invitation.familyId != ledger->familyId) {
                continue;
            }
            const MemberRecord* target = ledger->member(invitation.targetMemId);
            const UserRecord* invitee = call.state.userByPhone(invitation.phone);
            Json entry{{"master", invitation.masterMemId}};
            if (invitation.targetMemId > 0) {
                entry["target"] = invitation.targetMemId;
            }
            entry["targetPhone"] = invitation.phone;
            // The name falls back from the target member to the invitee's account and last to the
            // bare phone number, so it is filled even if the account can't be found.
            entry["name"] =
                target != nullptr ? target->name : (invitee != nullptr ? invitee->nickName : invitation.phone);
            entry["inviteTime"] = invitation.inviteTime;
            // Filled on acceptance, so pending and rejected invitations carry no joinTime.
            if (!invitation.joinTime.empty()) {
                entry["joinTime"] = invitation.joinTime;
            }
            entry["status"] = invitationStatusText(invitation.status);
            list.push_back(std::move(entry));
        }
        return Reply::ok(std::move(list));
    });

    context.api("POST", "/family/member/handleInvite", Access::signedIn, [&context](Call& call) {
        InvitationRecord* invitation = call.state.invitation(call.params.integer("inviteId").value_or(0));
        const qint64 status = call.params.integer("status").value_or(0);
        // An invitation for another phone number is answered just like one that does not exist.
        if (invitation == nullptr || invitation->phone != call.me().phone) {
            return Refusal::notFound("邀请不存在");
        }
        // An invitation is answered once; a second answer, even the same one, is refused and can't
        // bind a member twice.
        if (invitation->status != member_status::inviting) {
            return Refusal::badRequest("邀请已处理");
        }
        if (status != member_status::added && status != member_status::rejected) {
            return Refusal::badRequest();
        }
        LedgerRecord* ledger = call.state.ledger(invitation->familyId);
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        MemberRecord* target = ledger->member(invitation->targetMemId);
        // Written after the last refusal, so an invitation whose ledger is not found stays
        // pending.
        invitation->status = static_cast<int>(status);
        if (status == member_status::added) {
            invitation->joinTime = zone_time::zone8Text(call.now);
            // The user may have joined by application since the invitation was sent. Accepting
            // then closes the invitation without a second member or a second entry in the ledger
            // order.
            if (!ledger->hasUser(call.userId)) {
                // The target may have been removed or bound to someone else in the meantime; the
                // invitee then gets a new member under their nickname.
                if (target != nullptr && !target->deleted && target->userId == 0) {
                    target->userId = call.userId;
                    target->status = member_status::added;
                    // Type 3, the default of a member added by hand, turns into 2 once a user is
                    // bound; types 0 to 2 are kept.
                    target->type = target->type == 3 ? 2 : target->type;
                } else {
                    call.state.addMemberTo(*ledger, call.me().nickName, call.userId, 2, 0);
                }
                call.state.ledgerOrder[call.userId].push_back(ledger->familyId);
            }
        } else if (target != nullptr && target->userId == 0) {
            // The member stays free after a rejection, so it can be invited again.
            target->status = member_status::rejected;
        }
        announceLedgerChange(context, call, *ledger, status == member_status::added ? change_type::invited : change_type::none);
        // One number is drawn and sent under both keys, msgId and mgId.
        const qint64 groupMessageId = call.state.nextGroupMessageId++;
        Json reply{{"msgId", groupMessageId},
                   {"mgId", groupMessageId},
                   {"msgSenderName", ledger->name},
                   {"sendTime", zone_time::zone8Text(call.now)},
                   {"msgType", 2},
                   {"familyName", ledger->name},
                   {"datas", {{"inviteId", invitation->inviteId}, {"inviteStatus", status}, {"userId", call.userId}}}};
        return Reply::ok(std::move(reply));
    });

    // The ledger named by its creator's phone and its name, for joining by application.
    auto ledgerByCreator = [](Call& call) -> LedgerRecord* {
        const UserRecord* creator = call.state.userByPhone(call.params.text("familyCreatorPhone").value_or(""));
        const std::string name = call.params.text("familyName").value_or("");
        if (creator == nullptr) {
            return nullptr;
        }
        for (auto& [id, ledger] : call.state.ledgers) {
            // The creator is recognised by the flag on a member entry together with the user's id.
            // If a creator has two ledgers of the same name, the first in the map's order is
            // taken.
            const bool created = std::any_of(ledger.members.begin(), ledger.members.end(), [&](const MemberRecord& m) {
                return m.creator && m.userId == creator->userId;
            });
            if (!ledger.deleted && created && ledger.name == name) {
                return &ledger;
            }
        }
        return nullptr;
    };

    context.api("POST", "/family/getJoinFamilyMemList", Access::signedIn, [ledgerByCreator](Call& call) {
        // The code is tested before the lookup, so a wrong code gets the same answer whether or
        // not the ledger exists.
        if (!isSmsCode(call.params.text("validateCode").value_or(""))) {
            return Reply::fail(server_code::wrongCode, "验证码错误");
        }
        LedgerRecord* ledger = ledgerByCreator(call);
        if (ledger == nullptr) {
            return Refusal::notFound("账本不存在");
        }
        Json used = Json::array();
        Json free = Json::array();
        // Names are split by whether a user is bound; the free ones are those the apply request
        // can take over through memberName.
        for (const auto& m : ledger->members) {
            if (!m.deleted) {
                (m.userId > 0 ? used : free).push_back(m.name);
            }
        }
        return Reply::ok(Json{{"familyId", ledger->familyId}, {"usedNames", used}, {"notUsedNames", free}});
    });

    context.api("POST", "/family/member/apply", Access::signedIn, [&context, ledgerByCreator](Call& call) {
        if (!isSmsCode(call.params.text("validateCode").value_or(""))) {
            return Reply::fail(server_code::wrongCode, "验证码错误");
        }
        LedgerRecord* ledger = ledgerByCreator(call);
        if (ledger == nullptr) {
            return Refusal::notFound("账本不存在");
        }
        if (ledger->hasUser(call.userId)) {
            return Refusal::badRequest("已是账本成员");
        }
        // The nickname stands in for a missing memberName only. An empty one stays empty for the
        // search and is replaced further down, when a new member is made.
        const std::string memberName = call.params.text("memberName").value_or(call.me().nickName);
        MemberRecord* free = nullptr;
        // The name must match exactly. With two free members of the same name the later one is
        // taken, as the loop does not stop at the first.
        for (auto& m : ledger->members) {
            if (!m.deleted && m.userId == 0 && m.name == memberName) {
                free = &m;
            }
        }
        if (free != nullptr) {
            // The free member keeps its name and type; just the user and the status change.
            free->userId = call.userId;
            free->status = member_status::added;
        } else {
            call.state.addMemberTo(*ledger, memberName.empty() ? call.me().nickName : memberName, call.userId, 2, 0);
        }
        // Done for both branches, as the user is new to the ledger either way.
        call.state.ledgerOrder[call.userId].push_back(ledger->familyId);
        announceLedgerChange(context, call, *ledger, change_type::applyToJoin);
        return Reply::ok();
    });
}

}  // namespace qbtest
