/*
 * Registers the ledger endpoints and builds the JSON that describes a ledger and its members. A
 * handler reads its parameters, refuses what is wrong, and only then writes to the state, so a
 * refused request leaves the ledger as it was. Handlers that change something set call.changed,
 * either directly (create and sort) or through announceLedgerChange, which also stores a notice
 * and pushes it. Update, delete and transfer share that announcement, and the last two also share
 * one check of administrator, phone and code.
 */
#include "tests/server/family_endpoints.h"

#include "tests/server/loopback_constants.h"
#include "tests/server/member_endpoints.h"
#include "tests/server/server_catalogue.h"

#include <algorithm>

namespace qbtest {

namespace {

using Access = ServerContext::Access;

// Fields without a value are left out rather than sent empty. A member without an account (userId
// 0) has no userId or userPhone, and a userId whose user record is not found is sent without a
// phone.
Json memberJson(const Call& call, const MemberRecord& m) {
    Json out{{"memId", m.memId}, {"familyId", m.familyId}};
    const UserRecord* user = m.userId > 0 ? call.state.user(m.userId) : nullptr;
    if (m.userId > 0) {
        out["userId"] = m.userId;
        if (user != nullptr) {
            out["userPhone"] = user->phone;
        }
    }
    out["name"] = m.name;
    out["type"] = m.type;
    out["manageFlag"] = m.manageFlag;
    if (!m.birthday.empty()) {
        out["birthday"] = m.birthday;
    }
    // The member's own icon wins over the one of the user account; with neither, both icon and
    // iconUrl are missing.
    const std::string icon = !m.icon.empty() ? m.icon : (user != nullptr ? user->icon : std::string());
    if (!icon.empty()) {
        out["icon"] = icon;
        out["iconUrl"] = call.address(icon);
    }
    out["homePageDisplay"] = m.homePageDisplay;
    out["status"] = m.status;
    out["creator"] = m.creator;
    out["delete"] = m.deleted;
    return out;
}

// Administrators may always change the ledger's settings; others unless that is forbidden.
bool canEditSettings(const LedgerRecord& ledger, qint64 userId) {
    return ledger.isAdmin(userId) || ledger.forbidMemberSetting <= 0;
}

// Gives three kinds of answer: nothing when the parameter has no value, 0 or 1 when it is valid,
// and -1 for anything else. A value of 2 gives -1, so callers must test for a negative before
// storing it.
std::optional<int> flagOf(const RequestParams& params, const char* name) {
    if (!params.hasValue(name)) {
        return std::nullopt;
    }
    const auto value = params.integer(name);
    return value && (*value == 0 || *value == 1) ? std::optional<int>(static_cast<int>(*value))
                                                 : std::optional<int>(-1);
}

// Checks the form only: "CNY" passes, "cny" and "CN" do not, and no list of real currencies is
// consulted.
bool isCurrencyCode(const std::string& code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

// Announces a change of the ledger to its members.
void announceLedgerChange(ServerContext& context, Call& call, LedgerRecord& ledger, int changeType) {
    // The notice is appended to the ledger first because the push sends that stored record. The
    // ledger must already hold its new values where the notice should reflect them.
    MessageRecord& notice = call.state.appendFamilyChanged(ledger, changeType, call.now, call.userId);
    context.pushMessage(call.state, ledger, notice, "FAMILY_MESSAGE_STATUS_TEXT");
    call.changed = true;
}

// Does not check who is asking; callers must have made sure that the user may see this ledger.
Json ledgerDetailJson(const Call& call, const LedgerRecord& ledger) {
    Json out{{"familyId", ledger.familyId},
             {"familyName", ledger.name},
             {"addTime", ledger.addTime},
             {"updateTime", ledger.updateTime}};
    if (!ledger.iconUrl.empty()) {
        out["iconUrl"] = call.address(ledger.iconUrl);
    }
    if (!ledger.coverImage.empty()) {
        out["coverImage"] = call.address(ledger.coverImage);
    }
    if (!ledger.animation.empty()) {
        out["animation"] = call.address(ledger.animation);
    }
    out["creatorInvite"] = ledger.creatorInvite;
    out["forbidMemberSetting"] = ledger.forbidMemberSetting;
    out["forbidMemberEdite"] = ledger.forbidMemberEdite;
    out["statisticsRangeType"] = ledger.statisticsRangeType;
    out["currency"] = ledger.currency;
    out["timeZone"] = ledger.timeZone;
    Json members = Json::array();
    // Deleted members are listed too, marked by their "delete" field.
    for (const auto& m : ledger.members) {
        members.push_back(memberJson(call, m));
    }
    out["members"] = std::move(members);
    return out;
}

void installFamilyEndpoints(ServerContext& context) {
    context.api("GET", "/family/myfamily", Access::signedIn, [](Call& call) {
        Json list = Json::array();
        for (LedgerRecord* ledger : call.state.ledgersOf(call.userId)) {
            list.push_back(ledgerDetailJson(call, *ledger));
        }
        return Reply::ok(std::move(list));
    });

    context.api("GET", "/family/detail", Access::signedIn, [](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        return ledger != nullptr ? Reply::ok(ledgerDetailJson(call, *ledger)) : Refusal::ledger();
    });

    context.api("POST", "/family/create", Access::signedIn, [](Call& call) {
        const std::string name = call.params.text("familyName").value_or("");
        // The limit counts bytes, not characters: in UTF-8, a name of three-byte Chinese
        // characters may have 40 of them.
        if (name.empty() || name.size() > 120) {
            return Refusal::badRequest("账本名称不正确");
        }
        std::string currency = call.params.text("currency").value_or("CNY");
        // The fallback above covers only a missing parameter; one sent empty gets the default
        // here.
        if (currency.empty()) {
            currency = "CNY";
        }
        if (!isCurrencyCode(currency)) {
            return Refusal::badRequest("货币不正确");
        }
        // Minutes from UTC: the default 480 is UTC+8, and the limits are 840 minutes either way.
        const int timeZone = static_cast<int>(call.params.integer("timeZone").value_or(480));
        if (timeZone < -14 * 60 || timeZone > 14 * 60) {
            return Refusal::badRequest("时区不正确");
        }
        // An explicit list wins over a template id. A list that cannot be read and a template
        // without categories are both refused; with neither parameter the value stays unset, which
        // createLedger can tell apart from an empty list.
        std::optional<std::vector<qint64>> categoryIds;
        if (call.params.hasValue("categoryIds")) {
            categoryIds = call.params.integers("categoryIds");
            if (!categoryIds) {
                return Refusal::badRequest();
            }
        } else if (auto atId = call.params.integer("atId")) {
            categoryIds = ServerCatalogue::templateCategoryIds(*atId);
            if (categoryIds->empty()) {
                return Refusal::notFound("模板不存在");
            }
        }
        std::string memberName = call.params.text("name").value_or("");
        if (memberName.empty()) {
            memberName = call.me().nickName;
        }
        LedgerRecord& ledger =
            call.state.createLedger(name, currency, timeZone, call.userId, memberName, call.now, categoryIds);
        call.changed = true;
        return Reply::ok(Json{{"familyId", ledger.familyId}, {"familyName", ledger.name}});
    });

    // The handler keeps a reference to the context, so the context must outlive every request
    // served through it.
    context.api("POST", "/family/update", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        // Passing the settings check is not enough for everything: the three flags and the
        // currency below need an administrator even when members may change settings.
        const bool admin = ledger->isAdmin(call.userId);
        if (!canEditSettings(*ledger, call.userId)) {
            return Refusal::forbidden("需要账本管理员才能进行操作。");
        }
        // Edits go to a copy, so a refusal halfway drops them all. A good familyName sent with a
        // bad currency leaves the old name in place.
        LedgerRecord changed = *ledger;
        if (auto v = call.params.text("familyName")) {
            if (v->empty() || v->size() > 120) {
                return Refusal::badRequest("账本名称不正确");
            }
            changed.name = *v;
        }
        for (auto [key, slot] :
             {std::pair{"iconUrl", &LedgerRecord::iconUrl}, std::pair{"coverImage", &LedgerRecord::coverImage},
              std::pair{"animation", &LedgerRecord::animation}}) {
            // A text that is present but empty is stored, which clears the picture;
            // ledgerDetailJson then leaves the field out.
            if (auto v = call.params.text(key)) {
                changed.*slot = *v;
            }
        }
        for (auto [key, slot] : {std::pair{"creatorInvite", &LedgerRecord::creatorInvite},
                                 std::pair{"forbidMemberSetting", &LedgerRecord::forbidMemberSetting},
                                 std::pair{"forbidMemberEdite", &LedgerRecord::forbidMemberEdite}}) {
            if (auto flag = flagOf(call.params, key)) {
                if (*flag < 0) {
                    return Refusal::badRequest();
                }
                if (!admin) {
                    return Refusal::forbidden("需要账本管理员才能进行操作。");
                }
                changed.*slot = *flag;
            }
        }
        if (call.params.hasValue("statisticsRangeType")) {
            const auto range = call.params.integer("statisticsRangeType");
            // The range is checked before the value is narrowed to int.
            if (!range || *range < 0 || *range > 5) {
                return Refusal::badRequest();
            }
            changed.statisticsRangeType = static_cast<int>(*range);
        }
        if (call.params.hasValue("currency")) {
            const std::string currency = call.params.text("currency").value_or("");
            if (!isCurrencyCode(currency)) {
                return Refusal::badRequest("货币不正确");
            }
            if (!admin) {
                return Refusal::forbidden("需要账本管理员才能进行操作。");
            }
            changed.currency = currency;
        }
        if (call.params.hasValue("timeZone")) {
            const auto zone = call.params.integer("timeZone");
            if (!zone || *zone < -14 * 60 || *zone > 14 * 60) {
                return Refusal::badRequest("时区不正确");
            }
            changed.timeZone = static_cast<int>(*zone);
        }
        // Must be compared before the assignment below overwrites the old name. Sending the same
        // name again is announced as change_type::none.
        const bool renamed = changed.name != ledger->name;
        *ledger = std::move(changed);
        announceLedgerChange(context, call, *ledger, renamed ? change_type::nameChanged : change_type::none);
        return Reply::ok();
    });

    context.api("POST", "/family/sort", Access::signedIn, [](Call& call) {
        const auto ids = call.params.integers("familyIds");
        if (!ids) {
            return Refusal::badRequest();
        }
        // The whole list is checked before anything is stored, so one ledger the user does not
        // belong to refuses the entire order.
        for (qint64 id : *ids) {
            const LedgerRecord* ledger = call.state.ledger(id);
            if (ledger == nullptr || !ledger->hasUser(call.userId)) {
                return Refusal::ledger();
            }
        }
        call.state.ledgerOrder[call.userId] = *ids;
        call.changed = true;
        return Reply::ok();
    });

    // Both need the administrator's own phone and a valid SMS code.
    auto adminWithCode = [](Call& call, LedgerRecord*& ledger) -> std::optional<Reply> {
        // The caller's pointer is filled in first. When the result is empty, all checks have
        // passed and the pointer is not null; otherwise the result is the refusal to send back.
        ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        if (!ledger->isAdmin(call.userId)) {
            return Refusal::forbidden("需要账本管理员才能进行操作。");
        }
        if (call.params.text("phone").value_or("") != call.me().phone) {
            return Refusal::forbidden("手机号不匹配");
        }
        if (!isSmsCode(call.params.text("verifyCode").value_or(""))) {
            return Reply::fail(server_code::wrongCode, "验证码错误");
        }
        return std::nullopt;
    };

    // The check is captured by copy because it is a local of this function, which has returned by
    // the time requests arrive.
    context.api("GET", "/family/delete", Access::signedIn, [&context, adminWithCode](Call& call) {
        LedgerRecord* ledger = nullptr;
        if (auto refused = adminWithCode(call, ledger)) {
            return *refused;
        }
        // Announced while the ledger is not yet marked as deleted. The record itself stays in the
        // state; only its flag changes.
        announceLedgerChange(context, call, *ledger, change_type::none);
        ledger->deleted = true;
        return Reply::ok();
    });

    context.api("GET", "/family/transfer", Access::signedIn, [&context, adminWithCode](Call& call) {
        LedgerRecord* ledger = nullptr;
        if (auto refused = adminWithCode(call, ledger)) {
            return *refused;
        }
        MemberRecord* target = ledger->member(call.params.integer("newAdminMemberId").value_or(0));
        // Administrator rights are checked by user id, so the new administrator needs an account,
        // and it must be someone other than the caller.
        if (target == nullptr || target->deleted || target->userId <= 0 || target->userId == call.userId) {
            return Refusal::member();
        }
        // The caller's flag is cleared before the target's is set. The target belongs to another
        // user, so this loop cannot touch it, and the member list keeps its size, so the target
        // pointer stays valid.
        for (auto& m : ledger->members) {
            if (m.userId == call.userId) {
                m.manageFlag = 0;
            }
        }
        target->manageFlag = 1;
        announceLedgerChange(context, call, *ledger, change_type::transferFamily);
        return Reply::ok();
    });

    // Open to callers who are not signed in; it reads no ledger or user.
    context.api("GET", "/family/setting/resources", Access::open,
                [](Call& call) { return Reply::ok(ServerCatalogue::settingResources(call.root)); });

    installMemberEndpoints(context);
}

}  // namespace qbtest
