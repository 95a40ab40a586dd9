/*
 * Writes the whole server state as one JSON document and rebuilds it from such a document. The
 * state's toJson stores the id counters, then turns each map into a list of objects, using the
 * helpers for users and ledgers; a ledger carries its members, categories and messages inside it.
 * fromJson checks the format mark, restores the counters and keys the records again by the ids
 * they hold. Writer and reader share nothing but the field names, so a field has to be added under
 * the same name on both sides to outlive a round trip. An exception while the contents are read
 * discards the whole load.
 */
#include "tests/server/server_state.h"

#include "tests/server/json_read.h"

namespace qbtest {

// ---- JSON form ----

namespace {

// userOf reads these names back. The password goes out as the stored digest, so a loaded user can
// be compared with md5Hex results as before.
Json toJson(const UserRecord& u) {
    return Json{{"userId", u.userId},
                {"phone", u.phone},
                {"passwordMd5", u.passwordMd5},
                {"nickName", u.nickName},
                {"type", u.type},
                {"addTimeMs", u.addTimeMs},
                {"summary", u.summary},
                {"icon", u.icon},
                {"coverImgUrl", u.coverImgUrl},
                {"notDisturbStart", u.notDisturbStart},
                {"notDisturbEnd", u.notDisturbEnd},
                {"unregistered", u.unregistered}};
}

UserRecord userOf(const Json& j) {
    UserRecord u;
    u.userId = valueOr<qint64>(j, "userId", 0);
    u.phone = valueOr<std::string>(j, "phone", "");
    u.passwordMd5 = valueOr<std::string>(j, "passwordMd5", "");
    u.nickName = valueOr<std::string>(j, "nickName", "");
    u.type = valueOr<int>(j, "type", 0);
    u.addTimeMs = valueOr<qint64>(j, "addTimeMs", 0);
    u.summary = valueOr<std::string>(j, "summary", "");
    u.icon = valueOr<std::string>(j, "icon", "");
    u.coverImgUrl = valueOr<std::string>(j, "coverImgUrl", "");
    u.notDisturbStart = valueOr<std::string>(j, "notDisturbStart", "");
    u.notDisturbEnd = valueOr<std::string>(j, "notDisturbEnd", "");
    u.unregistered = valueOr<bool>(j, "unregistered", false);
    return u;
}

Json toJson(const MemberRecord& m) {
    return Json{{"memId", m.memId},       {"familyId", m.familyId}, {"userId", m.userId},
                {"name", m.name},         {"type", m.type},         {"manageFlag", m.manageFlag},
                {"birthday", m.birthday}, {"icon", m.icon},         {"status", m.status},
                {"creator", m.creator},   {"deleted", m.deleted},   {"homePageDisplay", m.homePageDisplay}};
}

// Some fallbacks are not zero: type becomes 2, homePageDisplay becomes 1 and status becomes
// member_status::added. A short hand-written member that leaves these out gets those values.
MemberRecord memberOf(const Json& j) {
    MemberRecord m;
    m.memId = valueOr<qint64>(j, "memId", 0);
    m.familyId = valueOr<qint64>(j, "familyId", 0);
    m.userId = valueOr<qint64>(j, "userId", 0);
    m.name = valueOr<std::string>(j, "name", "");
    m.type = valueOr<int>(j, "type", 2);
    m.manageFlag = valueOr<int>(j, "manageFlag", 0);
    m.birthday = valueOr<std::string>(j, "birthday", "");
    m.icon = valueOr<std::string>(j, "icon", "");
    m.status = valueOr<int>(j, "status", member_status::added);
    m.creator = valueOr<bool>(j, "creator", false);
    m.deleted = valueOr<bool>(j, "deleted", false);
    m.homePageDisplay = valueOr<int>(j, "homePageDisplay", 1);
    return m;
}

Json toJson(const CategoryRecord& c) {
    return Json{{"categoryId", c.categoryId},
                {"parentId", c.parentId},
                {"type", c.type},
                {"name", c.name},
                {"shortName", c.shortName},
                {"key", c.key},
                {"iconId", c.iconId},
                {"keywords", c.keywords},
                {"sort", c.sort}};
}

// The type falls back to 2. A parentId is taken as it stands, without checking that a category
// with that id is in the same ledger.
CategoryRecord categoryOf(const Json& j) {
    CategoryRecord c;
    c.categoryId = valueOr<qint64>(j, "categoryId", 0);
    c.parentId = valueOr<qint64>(j, "parentId", 0);
    c.type = valueOr<int>(j, "type", 2);
    c.name = valueOr<std::string>(j, "name", "");
    c.shortName = valueOr<std::string>(j, "shortName", "");
    c.key = valueOr<std::string>(j, "key", "");
    c.iconId = valueOr<qint64>(j, "iconId", 0);
    c.keywords = valueOr<std::string>(j, "keywords", "");
    c.sort = valueOr<int>(j, "sort", 0);
    return c;
}

// Members, categories and messages are written in the order the ledger holds them, and ledgerOf
// appends them in that same order, so their positions survive a round trip.
Json toJson(const LedgerRecord& l) {
    Json members = Json::array();
    for (const auto& m : l.members) {
        members.push_back(toJson(m));
    }
    Json categories = Json::array();
    for (const auto& c : l.categories) {
        categories.push_back(toJson(c));
    }
    Json messages = Json::array();
    for (const auto& m : l.messages) {
        // A message has no helper of its own; the matching reader is the last loop of ledgerOf.
        // The complete version list is written, in order, and not just the latest version.
        messages.push_back(Json{{"send", m.send}, {"senderUserId", m.senderUserId}, {"versions", m.versions}});
    }
    return Json{{"familyId", l.familyId},
                {"name", l.name},
                {"addTime", l.addTime},
                {"updateTime", l.updateTime},
                {"iconUrl", l.iconUrl},
                {"coverImage", l.coverImage},
                {"animation", l.animation},
                {"creatorInvite", l.creatorInvite},
                {"forbidMemberSetting", l.forbidMemberSetting},
                {"forbidMemberEdite", l.forbidMemberEdite},
                {"statisticsRangeType", l.statisticsRangeType},
                {"currency", l.currency},
                {"timeZone", l.timeZone},
                {"deleted", l.deleted},
                {"lastMsgId", l.lastMsgId},
                {"members", std::move(members)},
                {"categories", std::move(categories)},
                {"messages", std::move(messages)}};
}

// A ledger that lacks the fields gets statisticsRangeType 2, currency "CNY" and timeZone 480; the
// other scalars fall back to zero, false or empty text.
LedgerRecord ledgerOf(const Json& j) {
    LedgerRecord l;
    l.familyId = valueOr<qint64>(j, "familyId", 0);
    l.name = valueOr<std::string>(j, "name", "");
    l.addTime = valueOr<std::string>(j, "addTime", "");
    l.updateTime = valueOr<std::string>(j, "updateTime", "");
    l.iconUrl = valueOr<std::string>(j, "iconUrl", "");
    l.coverImage = valueOr<std::string>(j, "coverImage", "");
    l.animation = valueOr<std::string>(j, "animation", "");
    l.creatorInvite = valueOr<int>(j, "creatorInvite", 0);
    l.forbidMemberSetting = valueOr<int>(j, "forbidMemberSetting", 0);
    l.forbidMemberEdite = valueOr<int>(j, "forbidMemberEdite", 0);
    l.statisticsRangeType = valueOr<int>(j, "statisticsRangeType", 2);
    l.currency = valueOr<std::string>(j, "currency", "CNY");
    l.timeZone = valueOr<int>(j, "timeZone", 480);
    l.deleted = valueOr<bool>(j, "deleted", false);
    // This comes from its own field and is not worked out from the messages below, so a document
    // edited by hand must keep the two in step.
    l.lastMsgId = valueOr<qint64>(j, "lastMsgId", 0);
    // A missing list reads as an empty one. value() returns a copy, which the range-for keeps
    // alive until the loop ends. On an entry that is not an object, value() throws, and the catch
    // in fromJson ends the load.
    for (const auto& m : j.value("members", Json::array())) {
        l.members.push_back(memberOf(m));
    }
    for (const auto& c : j.value("categories", Json::array())) {
        l.categories.push_back(categoryOf(c));
    }
    for (const auto& m : j.value("messages", Json::array())) {
        MessageRecord record;
        // A missing send becomes an empty object and not null, so looking up a field in it by
        // value() still works.
        record.send = m.value("send", Json::object());
        record.senderUserId = valueOr<qint64>(m, "senderUserId", 0);
        for (const auto& v : m.value("versions", Json::array())) {
            record.versions.push_back(v);
        }
        l.messages.push_back(std::move(record));
    }
    return l;
}

}  // namespace

Json ServerState::toJson() const {
    // The format text must stay equal to the one fromJson compares with, or saved states stop
    // loading. The counters are saved so that numbering goes on where it stopped: with nextUserId
    // at 8, the first user added after a load gets 8.
    Json out{{"format", "quillbook-loopback-state"},
             {"version", 1},
             {"nextUserId", nextUserId},
             {"nextFamilyId", nextFamilyId},
             {"nextMemberId", nextMemberId},
             {"nextCategoryId", nextCategoryId},
             {"nextInviteId", nextInviteId},
             {"nextDbId", nextDbId},
             {"nextGroupMessageId", nextGroupMessageId},
             {"nextUploadId", nextUploadId},
             {"tokenCounter", tokenCounter}};
    Json userList = Json::array();
    for (const auto& [id, u] : users) {
        // The qualified name is needed: inside this member function a plain toJson would find the
        // member itself, which hides the helpers above. The map key is not written, because the
        // record holds its id and fromJson keys on that.
        userList.push_back(qbtest::toJson(u));
    }
    out["users"] = std::move(userList);
    Json sessionList = Json::array();
    for (const auto& [token, userId] : sessions) {
        // The tokens are written out with their users, so a session opened before the save is
        // still known after a load.
        sessionList.push_back(Json{{"token", token}, {"userId", userId}});
    }
    out["sessions"] = std::move(sessionList);
    Json ledgerList = Json::array();
    for (const auto& [id, l] : ledgers) {
        ledgerList.push_back(qbtest::toJson(l));
    }
    out["ledgers"] = std::move(ledgerList);
    Json orders = Json::array();
    for (const auto& [userId, ids] : ledgerOrder) {
        // The ids stay in the user's own order, which is what this map is for; the ledger list
        // above follows the order of the ledgers map instead.
        orders.push_back(Json{{"userId", userId}, {"familyIds", ids}});
    }
    out["ledgerOrder"] = std::move(orders);
    Json marks = Json::array();
    for (const auto& [key, msgId] : readMarks) {
        // The map's key is a pair of user and ledger, which cannot be a JSON object key, so it is
        // split into two fields that fromJson joins again.
        marks.push_back(Json{{"userId", key.first}, {"familyId", key.second}, {"msgId", msgId}});
    }
    out["readMarks"] = std::move(marks);
    Json invitationList = Json::array();
    for (const auto& i : invitations) {
        invitationList.push_back(Json{{"inviteId", i.inviteId},
                                      {"familyId", i.familyId},
                                      {"masterMemId", i.masterMemId},
                                      {"targetMemId", i.targetMemId},
                                      {"phone", i.phone},
                                      {"message", i.message},
                                      {"status", i.status},
                                      {"inviteTime", i.inviteTime},
                                      {"joinTime", i.joinTime}});
    }
    out["invitations"] = std::move(invitationList);
    Json codes = Json::array();
    for (const auto& [code, c] : inviteCodes) {
        // The code comes from the record and not from the map key. fromJson files the record under
        // this value, so the two must be equal for a lookup to work after a load.
        codes.push_back(Json{{"code", c.code},
                             {"userId", c.userId},
                             {"familyId", c.familyId},
                             {"masterMemId", c.masterMemId},
                             {"targetMemId", c.targetMemId}});
    }
    out["inviteCodes"] = std::move(codes);
    Json uploadList = Json::array();
    for (const auto& [key, u] : uploads) {
        // Key and content type are the only parts of an upload that are saved; the remaining field
        // comes back empty.
        uploadList.push_back(Json{{"key", u.key}, {"contentType", u.contentType}});
    }
    out["uploads"] = std::move(uploadList);
    return out;
}

std::optional<ServerState> ServerState::fromJson(const Json& json) {
    // The object test has to come first, because value() throws on JSON that is not an object, and
    // this line stands outside the try block.
    if (!json.is_object() || json.value("format", std::string()) != "quillbook-loopback-state") {
        return std::nullopt;
    }
    try {
        ServerState s;
        // The fallback is the value a fresh ServerState starts with, so a document without this
        // counter begins numbering like a new state. The same holds for the counters below, except
        // tokenCounter, which falls back to 0.
        s.nextUserId = valueOr<qint64>(json, "nextUserId", s.nextUserId);
        s.nextFamilyId = valueOr<qint64>(json, "nextFamilyId", s.nextFamilyId);
        s.nextMemberId = valueOr<qint64>(json, "nextMemberId", s.nextMemberId);
        s.nextCategoryId = valueOr<qint64>(json, "nextCategoryId", s.nextCategoryId);
        s.nextInviteId = valueOr<qint64>(json, "nextInviteId", s.nextInviteId);
        s.nextDbId = valueOr<qint64>(json, "nextDbId", s.nextDbId);
        s.nextGroupMessageId = valueOr<qint64>(json, "nextGroupMessageId", s.nextGroupMessageId);
        s.nextUploadId = valueOr<qint64>(json, "nextUploadId", s.nextUploadId);
        s.tokenCounter = valueOr<qint64>(json, "tokenCounter", 0);
        for (const auto& u : json.value("users", Json::array())) {
            UserRecord user = userOf(u);
            // Assigning through the id means that, of two entries with the same userId, the later
            // one replaces the earlier. The other maps filled below behave alike.
            s.users[user.userId] = user;
        }
        for (const auto& session : json.value("sessions", Json::array())) {
            s.sessions[valueOr<std::string>(session, "token", "")] = valueOr<qint64>(session, "userId", 0);
        }
        for (const auto& l : json.value("ledgers", Json::array())) {
            LedgerRecord ledger = ledgerOf(l);
            // Reading familyId in the same statement is sound, since std::move is only a cast and
            // the contents leave when the assignment runs, after the key has been evaluated.
            s.ledgers[ledger.familyId] = std::move(ledger);
        }
        for (const auto& order : json.value("ledgerOrder", Json::array())) {
            std::vector<qint64> ids;
            for (const auto& id : order.value("familyIds", Json::array())) {
                // get throws when an id is a string or null, and the catch below then drops the
                // whole load instead of skipping that id.
                ids.push_back(id.get<qint64>());
            }
            s.ledgerOrder[valueOr<qint64>(order, "userId", 0)] = std::move(ids);
        }
        for (const auto& mark : json.value("readMarks", Json::array())) {
            s.readMarks[{valueOr<qint64>(mark, "userId", 0), valueOr<qint64>(mark, "familyId", 0)}] =
                valueOr<qint64>(mark, "msgId", 0);
        }
        for (const auto& i : json.value("invitations", Json::array())) {
            InvitationRecord invitation;
            invitation.inviteId = valueOr<qint64>(i, "inviteId", 0);
            invitation.familyId = valueOr<qint64>(i, "familyId", 0);
            invitation.masterMemId = valueOr<qint64>(i, "masterMemId", 0);
            invitation.targetMemId = valueOr<qint64>(i, "targetMemId", 0);
            invitation.phone = valueOr<std::string>(i, "phone", "");
            invitation.message = valueOr<std::string>(i, "message", "");
            // An invitation without a status counts as still open, with the same constant that
            // addInvitation puts on the target member.
            invitation.status = valueOr<int>(i, "status", member_status::inviting);
            invitation.inviteTime = valueOr<std::string>(i, "inviteTime", "");
            invitation.joinTime = valueOr<std::string>(i, "joinTime", "");
            s.invitations.push_back(invitation);
        }
        for (const auto& c : json.value("inviteCodes", Json::array())) {
            // The values are matched to the record's fields by position, so their order here must
            // follow the order of declaration in InviteCodeRecord.
            InviteCodeRecord code{valueOr<std::string>(c, "code", ""), valueOr<qint64>(c, "userId", 0),
                                  valueOr<qint64>(c, "familyId", 0), valueOr<qint64>(c, "masterMemId", 0),
                                  valueOr<qint64>(c, "targetMemId", 0)};
            s.inviteCodes[code.code] = code;
        }
        for (const auto& u : json.value("uploads", Json::array())) {
            // The last initializer leaves the field that toJson does not save empty, so a loaded
            // upload is known by key and type alone.
            UploadRecord upload{valueOr<std::string>(u, "key", ""), valueOr<std::string>(u, "contentType", ""), {}};
            s.uploads[upload.key] = upload;
        }
        return s;
    } catch (const std::exception&) {
        // The half-filled state is local to the try block and is gone by now, so the caller gets a
        // fully read state or none.
        return std::nullopt;
    }
}

}  // namespace qbtest
