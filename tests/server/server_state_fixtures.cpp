/*
 * Puts records straight into the in-memory server state, so that a test can start from a filled
 * server. Each adder returns the id of what it made, and the later ones take those ids: a user
 * owns a ledger, the ledger gains members, and a member sends charges and texts. Adding a member,
 * charge or text returns 0 and stores nothing when its ledger or member is not found. Callers pass
 * times as QDateTime; the records keep them as epoch milliseconds or as text from zone_time.
 */
#include "tests/server/server_state.h"

#include "tests/server/zone_time.h"

#include <QCryptographicHash>

#include <cstdio>
#include <cstdlib>

namespace qbtest {

namespace {

// The sign is printed apart from the digits, because whole-number division would lose it for small
// amounts: -5 cents has a whole part of 0 and still gives "-0.05", while -1234 gives "-12.34".
std::string centsText(qint64 cents) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                  std::llabs(cents) % 100);
    return buffer;
}

double centsValue(qint64 cents) {
    return static_cast<double>(cents) / 100.0;
}

}  // namespace

// ---- fixtures ----

qint64 ServerState::addUser(const std::string& phone, const std::string& password, const std::string& nickName,
                            int type, const QDateTime& createdUtc) {
    UserRecord u;
    u.userId = nextUserId++;
    u.phone = phone;
    // An empty password stays an empty string instead of becoming the digest of empty text, so an
    // account without a password can be told from one that has one.
    u.passwordMd5 = password.empty() ? std::string() : md5Hex(password);
    u.nickName = nickName;
    u.type = type;
    u.addTimeMs = zone_time::epochMs(createdUtc);
    users[u.userId] = u;
    return u.userId;
}

qint64 ServerState::addLedger(const std::string& name, const std::string& currency, qint64 ownerUserId,
                              const std::string& ownerMemberName, int timeZone, const QDateTime& createdUtc) {
    // The argument order differs from this method's own: the time zone comes before the owner
    // here.
    return createLedger(name, currency, timeZone, ownerUserId, ownerMemberName, createdUtc).familyId;
}

// A userId of 0 or less makes a member without an account. Such a member gets type 3 whatever the
// caller passed, and no ledgerOrder entry, since there is no user to list the ledger for.
qint64 ServerState::addMember(qint64 familyId, const std::string& name, qint64 userId, int manageFlag, int type) {
    LedgerRecord* l = ledger(familyId);
    if (l == nullptr) {
        return 0;
    }
    const qint64 memId = addMemberTo(*l, name, userId, userId > 0 ? type : 3, manageFlag).memId;
    if (userId > 0) {
        ledgerOrder[userId].push_back(familyId);
    }
    return memId;
}

// The result 0 covers both an unknown ledger and a user who has no member in it.
qint64 ServerState::memberIdOf(qint64 familyId, qint64 userId) const {
    const LedgerRecord* l = ledger(familyId);
    const MemberRecord* m = l != nullptr ? l->memberOfUser(userId) : nullptr;
    return m != nullptr ? m->memId : 0;
}

qint64 ServerState::addCharge(qint64 familyId, qint64 memId, const ChargeSeed& seed) {
    LedgerRecord* l = ledger(familyId);
    const MemberRecord* m = l != nullptr ? l->member(memId) : nullptr;
    // This one test covers a missing ledger as well as a missing member, so `l` can be
    // dereferenced from here on.
    if (m == nullptr) {
        return 0;
    }
    // An unknown key is not refused: the item keeps the key, but its category name and icon become
    // null.
    const CategoryRecord* category = l->categoryByKey(seed.categoryKey);
    const std::string itemDate = zone_time::zone8Text(seed.timeUtc);
    Json memIds = Json::array();
    for (qint64 id : seed.memIds) {
        memIds.push_back(id);
    }
    // The city alone decides whether there is a location; without it, a seeded country or pair of
    // coordinates is dropped.
    Json location = nullptr;
    if (!seed.city.empty()) {
        location = Json{{"country", seed.country},
                        {"province", seed.province},
                        {"city", seed.city},
                        {"latitude", seed.latitude},
                        {"longitude", seed.longitude}};
    }
    // The currency code decides in the same way. The amount is stored twice, as a number and as
    // text: 1999 cents gives 19.99 and "19.99".
    Json foreign = nullptr;
    if (!seed.foreignCode.empty()) {
        foreign = Json{{"code", seed.foreignCode},
                       {"money", centsValue(seed.foreignCents)},
                       {"equation", centsText(seed.foreignCents)},
                       {"rate", seed.foreignRate}};
    }
    // A default Json is null, so an empty text is stored as null and not as "".
    auto orNull = [](const std::string& text) {
        return text.empty() ? Json() : Json(text);
    };
    Json item{{"type", seed.kind},
              {"categoryName", category != nullptr ? Json(category->name) : Json()},
              {"categoryKey", orNull(seed.categoryKey)},
              {"iconId", category != nullptr ? Json(category->iconId) : Json()},
              {"money", centsValue(seed.cents)},
              {"equation", centsText(seed.cents)},
              {"itemDate", itemDate},
              {"memIds", seed.memIds.empty() ? Json() : memIds},
              {"desc", orNull(seed.desc)},
              {"store", orNull(seed.store)},
              {"project", orNull(seed.project)},
              {"imageKeyList", nullptr},
              {"location", location},
              {"weather", nullptr},
              {"foreignCurrency", foreign},
              {"cashierId", seed.cashierId > 0 ? Json(seed.cashierId) : Json()}};
    // The amount follows the category name without a space. With no category found, 1250 cents
    // gives just "12.50".
    const std::string text = (category != nullptr ? category->name : std::string()) + centsText(seed.cents);
    Json loadData{{"text", text}, {"accountingItem", normalizeAccountingItem(item, uploads)}};
    return appendMessage(*l, memId, m->userId, "", load_type::charge, std::move(loadData), seed.timeUtc, itemDate,
                         zone_time::kServerOffsetMinutes)
        .msgId();
}

qint64 ServerState::addText(qint64 familyId, qint64 memId, const std::string& text, const QDateTime& timeUtc) {
    LedgerRecord* l = ledger(familyId);
    const MemberRecord* m = l != nullptr ? l->member(memId) : nullptr;
    if (m == nullptr) {
        return 0;
    }
    return appendMessage(*l, memId, m->userId, "", load_type::text, Json{{"text", text}}, timeUtc,
                         zone_time::zone8Text(timeUtc), zone_time::kServerOffsetMinutes)
        .msgId();
}

// The invitation is stored and its id returned even when the ledger or the target member does not
// exist; the lookups below matter just for marking that member as being invited.
qint64 ServerState::addInvitation(qint64 familyId, qint64 masterMemId, const std::string& phone,
                                  const std::string& message, qint64 targetMemId, const QDateTime& nowUtc) {
    InvitationRecord invitation;
    invitation.inviteId = nextInviteId++;
    invitation.familyId = familyId;
    invitation.masterMemId = masterMemId;
    invitation.targetMemId = targetMemId;
    invitation.phone = phone;
    invitation.message = message;
    invitation.inviteTime = zone_time::zone8Text(nowUtc);
    if (LedgerRecord* l = ledger(familyId)) {
        if (MemberRecord* target = l->member(targetMemId)) {
            target->status = member_status::inviting;
        }
    }
    invitations.push_back(invitation);
    return invitation.inviteId;
}

std::string ServerState::md5Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

}  // namespace qbtest
