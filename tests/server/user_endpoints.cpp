/*
 * Answers the account calls of the test server: signing in and out, the caller's profile and
 * pictures, passwords, account cancellation and invite codes. Handlers read their fields from
 * call.params, refuse bad input before writing anything, and set call.changed once they have
 * altered call.state. The sessions map leads from a token to a user id; sign-out erases one entry,
 * cancellation every entry of the user. Pictures go through UploadStore, and the user's record
 * keeps just the path.
 */
#include "tests/server/user_endpoints.h"

#include "tests/server/loopback_constants.h"
#include "tests/server/upload_store.h"
#include "tests/server/zone_time.h"

#include <QUuid>

namespace qbtest {

namespace {

using Access = ServerContext::Access;

// Lower-case digits only: the digest is compared as plain text at sign-in, so an upper-case
// spelling of the same digest is refused here.
bool isMd5Hex(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The answer of both sign-in calls, and of a password reset.
Json loginReply(const UserRecord& user, const std::string& token, const QDateTime& now) {
    // hasBindPassword is worked out from whether a digest is stored; the digest itself is not part
    // of the answer.
    return Json{{"userId", user.userId},
                {"token", token},
                {"hasBindPassword", !user.passwordMd5.empty()},
                {"nickName", user.nickName},
                {"loginTimestamp", zone_time::epochMs(now)},
                {"addTime", user.addTimeMs},
                {"type", user.type},
                {"maxAccountSize", 20}};
}

// The pictures and the do-not-disturb times are added only when set, so a client sees a missing
// key rather than an empty text. The bid is the user id behind "QB": user 7 gets "QB7".
Json profileOf(const Call& call, const UserRecord& user) {
    Json profile{{"uid", user.userId},      {"addTime", user.addTimeMs}, {"bid", "QB" + std::to_string(user.userId)},
                 {"phone", user.phone},     {"type", user.type},         {"maxAccountSize", 20},
                 {"summary", user.summary}, {"nickname", user.nickName}};
    if (!user.icon.empty()) {
        profile["icon"] = call.address(user.icon);
    }
    if (!user.coverImgUrl.empty()) {
        profile["coverImgUrl"] = call.address(user.coverImgUrl);
    }
    if (!user.notDisturbStart.empty()) {
        profile["notDisturbStart"] = user.notDisturbStart;
    }
    if (!user.notDisturbEnd.empty()) {
        profile["notDisturbEnd"] = user.notDisturbEnd;
    }
    // Fixed values: nothing in the user's record backs these fields, but the reply still carries
    // them.
    profile["forbidTalk"] = false;
    profile["follow"] = false;
    profile["followerCount"] = 0;
    profile["fansCount"] = 0;
    profile["momentCount"] = 0;
    profile["inBlacklist"] = false;
    return profile;
}

Reply wrongCode() {
    return Reply::fail(server_code::wrongCode, "验证码错误");
}

// Stores the uploaded picture of field `name` as the user's icon or cover; answers its address.
Reply keepPicture(ServerContext& context, Call& call, const char* name, std::string UserRecord::*slot) {
    auto kept = UploadStore::keepField(context, call, name);
    // The refusal of keepField goes out unchanged, and the picture set before stays in place.
    if (auto* refused = std::get_if<Reply>(&kept)) {
        return *refused;
    }
    const std::string key = std::get<std::string>(kept);
    // The record holds the path without the server's root, while the reply holds the full address.
    // For key "u5.png" that is "/files/u5.png" here and the root followed by the same path in the
    // answer; profileOf runs the stored path through call.address.
    call.me().*slot = "/files/" + key;
    call.changed = true;
    return Reply::ok(UploadStore::addressOf(call, key));
}

}  // namespace

void installUserEndpoints(ServerContext& context) {
    // Checks that both fields are filled and makes or stores no code. The calls that take a code
    // judge it with isSmsCode alone, so they do not depend on this one having been made.
    context.api("POST", "/user/sendValidateSms", Access::open, [](Call& call) {
        const std::string phone = call.params.text("phoneNumber").value_or("");
        const std::string type = call.params.text("type").value_or("");
        if (phone.empty() || type.empty()) {
            return Refusal::badRequest();
        }
        return Reply::ok();
    });

    context.api("POST", "/family/sendApplyValidateSms", Access::signedIn, [](Call& call) {
        if (call.params.text("familyCreatorPhone").value_or("").empty()) {
            return Refusal::badRequest();
        }
        return Reply::ok();
    });

    context.api("POST", "/user/login/by_phone", Access::open, [](Call& call) {
        const std::string phone = call.params.text("phoneNumber").value_or("");
        if (phone.empty()) {
            return Refusal::badRequest();
        }
        // Comes before the lookup, so a wrong or missing code cannot open an account for a new
        // number.
        if (!isSmsCode(call.params.text("validateCode").value_or(""))) {
            return wrongCode();
        }
        UserRecord* user = call.state.userByPhone(phone);
        if (user == nullptr) {
            // Signing in by SMS code opens an account for a new number.
            const std::string tail = phone.size() > 4 ? phone.substr(phone.size() - 4) : phone;
            // addUser returns the id, and the record is then fetched by it. The nickname ends in
            // the last four digits, so a phone ending in 0003 becomes "用户0003"; a phone of four
            // characters or fewer is used whole.
            user = call.state.user(call.state.addUser(phone, "", "用户" + tail, 0, call.now));
        }
        const std::string token = call.state.signIn(user->userId);
        call.changed = true;
        return Reply::ok(loginReply(*user, token, call.now));
    });

    context.api("POST", "/user/login/by_password", Access::open, [](Call& call) {
        UserRecord* user = call.state.userByPhone(call.params.text("phoneNumber").value_or(""));
        const std::string password = call.params.text("password").value_or("");
        // An unknown phone, an account without a password, a malformed digest and a mismatch share
        // one answer, so the client cannot tell them apart. The null test must stay first, because
        // the later tests read through the pointer.
        if (user == nullptr || user->passwordMd5.empty() || !isMd5Hex(password) || password != user->passwordMd5) {
            return Reply::fail(server_code::wrongPassword, "手机号或密码错误");
        }
        const std::string token = call.state.signIn(user->userId);
        call.changed = true;
        return Reply::ok(loginReply(*user, token, call.now));
    });

    context.api("POST", "/user/logout", Access::signedIn, [](Call& call) {
        // Ends the session of the token sent with this call; other sessions of the same user go
        // on.
        call.state.sessions.erase(call.request.header("token"));
        call.changed = true;
        return Reply::ok();
    });

    context.api("POST", "/user/profile/get", Access::signedIn, [](Call& call) {
        // Only the presence of uid is tested here. The profile answered is the signed-in user's,
        // not one looked up by that id.
        if (!call.params.hasValue("uid")) {
            return Refusal::badRequest();
        }
        return Reply::ok(profileOf(call, call.me()));
    });

    context.api("POST", "/user/profile/edit", Access::signedIn, [](Call& call) {
        if (!call.params.hasValue("uid")) {
            return Refusal::badRequest();
        }
        UserRecord& me = call.me();
        if (auto v = call.params.text("nickName")) {
            // The limit counts bytes, not characters: in UTF-8 a common Chinese character takes
            // three, so 96 bytes hold 32 of them. Since this is the only refusal after the uid
            // test and stands before the first write, a refused edit leaves the whole record as it
            // was.
            if (v->empty() || v->size() > 96) {
                return Refusal::badRequest("昵称不正确");
            }
            me.nickName = *v;
        }
        if (auto v = call.params.text("summary")) {
            me.summary = *v;
        }
        // A field that is sent without a text clears the stored time, and a field that is not sent
        // leaves it alone. A cleared time then drops out of the profile.
        if (call.params.has("notDisturbStart")) {
            me.notDisturbStart = call.params.text("notDisturbStart").value_or("");
        }
        if (call.params.has("notDisturbEnd")) {
            me.notDisturbEnd = call.params.text("notDisturbEnd").value_or("");
        }
        call.changed = true;
        return Reply::ok();
    });

    context.api("POST", "/user/profile/icon", Access::signedIn,
                [&context](Call& call) { return keepPicture(context, call, "file", &UserRecord::icon); });
    context.api("POST", "/user/profile/coverimg", Access::signedIn, [&context](Call& call) {
        return keepPicture(context, call, "coverImgFile", &UserRecord::coverImgUrl);
    });

    context.api("POST", "/user/password/reset", Access::signedIn, [](Call& call) {
        UserRecord& me = call.me();
        const std::string password = call.params.text("password").value_or("");
        // Even with a session, the phone number sent must be the account's own. It is tested
        // before the code, so a wrong phone is reported first.
        if (call.params.text("phoneNumber").value_or("") != me.phone) {
            return Refusal::forbidden("手机号不匹配");
        }
        if (!isSmsCode(call.params.text("validateCode").value_or(""))) {
            return wrongCode();
        }
        if (!isMd5Hex(password)) {
            return Refusal::badRequest("密码格式不正确");
        }
        me.passwordMd5 = password;
        call.changed = true;
        // Hands back the token the call came with; no new session is opened and the current one
        // stays valid.
        return Reply::ok(loginReply(me, call.request.header("token"), call.now));
    });

    context.api("POST", "/user/password/find", Access::open, [](Call& call) {
        UserRecord* user = call.state.userByPhone(call.params.text("phoneNumber").value_or(""));
        const std::string password = call.params.text("password").value_or("");
        // The code is judged before the result of the lookup, so an unregistered number with a
        // wrong code gets the wrong-code answer. `user` may still be null up to the test that
        // follows.
        if (!isSmsCode(call.params.text("validateCode").value_or(""))) {
            return wrongCode();
        }
        if (user == nullptr) {
            return Refusal::notFound("手机号未注册");
        }
        if (!isMd5Hex(password)) {
            return Refusal::badRequest("密码格式不正确");
        }
        user->passwordMd5 = password;
        // No session is opened here, unlike in the sign-in calls: the client signs in with the new
        // password afterwards.
        call.changed = true;
        return Reply::ok();
    });

    context.api("POST", "/user/unregister", Access::signedIn, [](Call& call) {
        if (!isSmsCode(call.params.text("validateCode").value_or(""))) {
            return wrongCode();
        }
        UserRecord& me = call.me();
        // The user's members stay in their ledgers and are only unbound: user id 0 and the status
        // of someone not invited.
        for (auto& [id, ledger] : call.state.ledgers) {
            for (auto& member : ledger.members) {
                if (member.userId == me.userId) {
                    member.userId = 0;
                    member.status = member_status::notInvited;
                }
            }
        }
        for (auto it = call.state.sessions.begin(); it != call.state.sessions.end();) {
            // erase returns the iterator after the removed entry; stepping on from the erased one
            // would be invalid. The session of this very call goes too.
            it = it->second == me.userId ? call.state.sessions.erase(it) : std::next(it);
        }
        // The record is marked, not removed.
        me.unregistered = true;
        call.changed = true;
        return Reply::ok();
    });

    context.api("POST", "/user/inviteCode", Access::signedIn, [](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        const auto master = call.params.integer("masterMemId");
        // The inviter must be named, and must be a member that myMember grants to the caller in
        // this ledger.
        if (!master || call.myMember(*ledger, *master) == nullptr) {
            return Refusal::member();
        }
        // A missing or null target becomes 0, which means that the code offers no particular
        // member. A target other than 0 has to exist in the same ledger.
        const qint64 target = call.params.integer("targetMemId").value_or(0);
        if (target != 0 && ledger->member(target) == nullptr) {
            return Refusal::member();
        }
        InviteCodeRecord code;
        // Id128 writes the UUID as 32 hex digits without braces or dashes; the first 12 become the
        // code, which is also the key in inviteCodes.
        code.code = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
        code.userId = call.userId;
        code.familyId = ledger->familyId;
        code.masterMemId = *master;
        code.targetMemId = target;
        call.state.inviteCodes[code.code] = code;
        call.changed = true;
        return Reply::ok(Json{{"inviteCode", code.code}});
    });
}

}  // namespace qbtest
