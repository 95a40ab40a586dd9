#include "tests/server/server_state.h"

#include "tests/server/json_read.h"
#include "tests/server/zone_time.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qbtest {

namespace {

std::string newGuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string centsText(qint64 cents) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                  std::llabs(cents) % 100);
    return buffer;
}

double centsValue(qint64 cents) {
    return static_cast<double>(cents) / 100.0;
}

// The shortest text that reads back as the same double.
std::string shortestText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> coordinateOf(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        double parsed = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty() &&
            std::isfinite(parsed)) {
            return parsed;
        }
    }
    return std::nullopt;
}

void coordinatesAsText(Json& send) {
    if (!send.is_object() || !send.contains("loadData") || !send["loadData"].is_object()) {
        return;
    }
    Json& loadData = send["loadData"];
    if (loadData.contains("accountingItem") && loadData["accountingItem"].is_object()) {
        Json& item = loadData["accountingItem"];
        if (item.contains("location") && item["location"].is_object()) {
            for (const char* key : {"latitude", "longitude", "altitude"}) {
                Json& value = item["location"][key];
                if (value.is_number()) {
                    value = shortestText(value.get<double>());
                } else if (value.is_null()) {
                    item["location"].erase(key);
                }
            }
        }
    }
    if (loadData.contains("updateMessage")) {
        coordinatesAsText(loadData["updateMessage"]);
    }
}

std::string uploadKeyOf(const std::string& address) {
    const auto at = address.rfind("/files/");
    return at == std::string::npos ? std::string() : address.substr(at + 7);
}

bool looksLikeVideo(const std::string& address, const std::map<std::string, UploadRecord>& uploads) {
    if (auto found = uploads.find(uploadKeyOf(address)); found != uploads.end()) {
        return found->second.contentType.rfind("video/", 0) == 0;
    }
    for (const char* ending : {".mp4", ".mov", ".m4v", ".webm"}) {
        const std::string e(ending);
        if (address.size() >= e.size() && address.compare(address.size() - e.size(), e.size(), e) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- MessageRecord ----

qint64 MessageRecord::msgId() const {
    return valueOr<qint64>(send, "msgId", 0);
}

std::string MessageRecord::dbId() const {
    return valueOr<std::string>(send, "id", "");
}

std::string MessageRecord::guid() const {
    return valueOr<std::string>(send, "guid", "");
}

int MessageRecord::status() const {
    return valueOr<int>(send, "status", message_status::normal);
}

int MessageRecord::loadDataType() const {
    return valueOr<int>(send, "loadDataType", load_type::none);
}

qint64 MessageRecord::memId() const {
    return valueOr<qint64>(send, "memId", 0);
}

bool MessageRecord::isCharge() const {
    const Json& loadData = send.contains("loadData") ? send["loadData"] : Json();
    return loadDataType() == load_type::charge && loadData.is_object() && loadData.contains("accountingItem") &&
           loadData["accountingItem"].is_object();
}

// ---- LedgerRecord ----

MemberRecord* LedgerRecord::member(qint64 memId) {
    return const_cast<MemberRecord*>(std::as_const(*this).member(memId));
}

const MemberRecord* LedgerRecord::member(qint64 memId) const {
    for (const auto& m : members) {
        if (m.memId == memId && memId > 0) {
            return &m;
        }
    }
    return nullptr;
}

MemberRecord* LedgerRecord::memberOfUser(qint64 userId) {
    return const_cast<MemberRecord*>(std::as_const(*this).memberOfUser(userId));
}

const MemberRecord* LedgerRecord::memberOfUser(qint64 userId) const {
    for (const auto& m : members) {
        if (userId > 0 && m.userId == userId && !m.deleted) {
            return &m;
        }
    }
    return nullptr;
}

bool LedgerRecord::isAdmin(qint64 userId) const {
    return std::any_of(members.begin(), members.end(), [&](const MemberRecord& m) {
        return userId > 0 && m.userId == userId && !m.deleted && m.manageFlag == 1;
    });
}

std::vector<qint64> LedgerRecord::userIds() const {
    std::vector<qint64> out;
    for (const auto& m : members) {
        if (m.userId > 0 && !m.deleted && std::find(out.begin(), out.end(), m.userId) == out.end()) {
            out.push_back(m.userId);
        }
    }
    return out;
}

const CategoryRecord* LedgerRecord::category(qint64 categoryId) const {
    for (const auto& c : categories) {
        if (c.categoryId == categoryId) {
            return &c;
        }
    }
    return nullptr;
}

const CategoryRecord* LedgerRecord::categoryByKey(const std::string& key) const {
    for (const auto& c : categories) {
        if (c.key == key && !key.empty()) {
            return &c;
        }
    }
    return nullptr;
}

const CategoryRecord* LedgerRecord::root(int type) const {
    for (const auto& c : categories) {
        if (c.parentId == 0 && c.type == type) {
            return &c;
        }
    }
    return nullptr;
}

const CategoryRecord* LedgerRecord::bigOf(const std::string& key) const {
    const CategoryRecord* c = categoryByKey(key);
    if (c == nullptr || c->parentId == 0) {
        return nullptr;
    }
    const CategoryRecord* parent = category(c->parentId);
    if (parent == nullptr) {
        return nullptr;
    }
    return parent->parentId == 0 ? c : parent;
}

MessageRecord* LedgerRecord::message(qint64 msgId) {
    // Messages are appended in msgId order.
    auto found = std::lower_bound(messages.begin(), messages.end(), msgId,
                                  [](const MessageRecord& m, qint64 id) { return m.msgId() < id; });
    return found != messages.end() && found->msgId() == msgId ? &*found : nullptr;
}

MessageRecord* LedgerRecord::messageByDbId(const std::string& dbId) {
    for (auto& m : messages) {
        if (!dbId.empty() && m.dbId() == dbId) {
            return &m;
        }
    }
    return nullptr;
}

MessageRecord* LedgerRecord::messageByGuid(const std::string& guid) {
    for (auto& m : messages) {
        if (!guid.empty() && m.guid() == guid) {
            return &m;
        }
    }
    return nullptr;
}

// ---- ServerState: lookups ----

UserRecord* ServerState::user(qint64 userId) {
    auto found = users.find(userId);
    return found == users.end() || found->second.unregistered ? nullptr : &found->second;
}

const UserRecord* ServerState::user(qint64 userId) const {
    auto found = users.find(userId);
    return found == users.end() || found->second.unregistered ? nullptr : &found->second;
}

UserRecord* ServerState::userByPhone(const std::string& phone) {
    for (auto& [id, u] : users) {
        if (!phone.empty() && u.phone == phone && !u.unregistered) {
            return &u;
        }
    }
    return nullptr;
}

std::optional<qint64> ServerState::userOfToken(const std::string& token) const {
    auto found = sessions.find(token);
    if (token.empty() || found == sessions.end() || user(found->second) == nullptr) {
        return std::nullopt;
    }
    return found->second;
}

LedgerRecord* ServerState::ledger(qint64 familyId) {
    auto found = ledgers.find(familyId);
    return found == ledgers.end() || found->second.deleted ? nullptr : &found->second;
}

const LedgerRecord* ServerState::ledger(qint64 familyId) const {
    auto found = ledgers.find(familyId);
    return found == ledgers.end() || found->second.deleted ? nullptr : &found->second;
}

std::vector<LedgerRecord*> ServerState::ledgersOf(qint64 userId) {
    std::vector<LedgerRecord*> out;
    auto order = ledgerOrder.find(userId);
    if (order != ledgerOrder.end()) {
        for (qint64 id : order->second) {
            if (LedgerRecord* l = ledger(id);
                l != nullptr && l->hasUser(userId) && std::find(out.begin(), out.end(), l) == out.end()) {
                out.push_back(l);
            }
        }
    }
    for (auto& [id, l] : ledgers) {
        if (!l.deleted && l.hasUser(userId) && std::find(out.begin(), out.end(), &l) == out.end()) {
            out.push_back(&l);
        }
    }
    return out;
}

InvitationRecord* ServerState::invitation(qint64 inviteId) {
    for (auto& i : invitations) {
        if (i.inviteId == inviteId) {
            return &i;
        }
    }
    return nullptr;
}

qint64 ServerState::readMark(qint64 userId, qint64 familyId) const {
    auto found = readMarks.find({userId, familyId});
    return found == readMarks.end() ? 0 : found->second;
}

void ServerState::markRead(qint64 userId, qint64 familyId, qint64 msgId) {
    qint64& mark = readMarks[{userId, familyId}];
    mark = std::max(mark, msgId);
}

// ---- ServerState: shared operations ----

std::string ServerState::signIn(qint64 userId) {
    // Unguessable: a random UUID; the counter only keeps two tokens of one run apart.
    const std::string token = QUuid::createUuid().toString(QUuid::Id128).toStdString() + std::to_string(++tokenCounter);
    sessions[token] = userId;
    return token;
}

LedgerRecord& ServerState::createLedger(const std::string& name, const std::string& currency, int timeZone,
                                        qint64 ownerUserId, const std::string& ownerMemberName, const QDateTime& nowUtc,
                                        const std::optional<std::vector<qint64>>& systemCategoryIds) {
    LedgerRecord ledger;
    ledger.familyId = nextFamilyId++;
    ledger.name = name;
    ledger.addTime = zone_time::zone8Text(nowUtc);
    ledger.updateTime = ledger.addTime;
    ledger.currency = currency.empty() ? "CNY" : currency;
    ledger.timeZone = timeZone;
    LedgerRecord& stored = ledgers[ledger.familyId] = std::move(ledger);
    MemberRecord& owner = addMemberTo(stored, ownerMemberName, ownerUserId, 2, 1);
    owner.creator = true;
    std::vector<qint64> ids;
    if (systemCategoryIds) {
        ids = *systemCategoryIds;
    } else {
        for (const auto& c : ServerCatalogue::systemCategories()) {
            ids.push_back(c.categoryId);
        }
    }
    addSystemCategories(stored, ids);
    ledgerOrder[ownerUserId].push_back(stored.familyId);
    return stored;
}

MemberRecord& ServerState::addMemberTo(LedgerRecord& ledger, const std::string& name, qint64 userId, int type,
                                       int manageFlag) {
    MemberRecord member;
    member.memId = nextMemberId++;
    member.familyId = ledger.familyId;
    member.userId = userId;
    member.name = name;
    member.type = type;
    member.manageFlag = manageFlag;
    member.status = userId > 0 ? member_status::added : member_status::notInvited;
    ledger.members.push_back(std::move(member));
    return ledger.members.back();
}

int ServerState::addSystemCategories(LedgerRecord& ledger, const std::vector<qint64>& systemIds) {
    // The roots always exist; a small category brings its big category along.
    std::vector<qint64> wanted = {1, 2};
    for (qint64 id : systemIds) {
        const CategoryRecord* c = ServerCatalogue::systemCategory(id);
        if (c == nullptr) {
            continue;
        }
        const CategoryRecord* parent = ServerCatalogue::systemCategory(c->parentId);
        if (parent != nullptr && parent->parentId != 0) {
            wanted.push_back(parent->categoryId);
        }
        wanted.push_back(id);
    }
    int added = 0;
    // In the system tree's order, so parents come before children.
    for (const auto& system : ServerCatalogue::systemCategories()) {
        if (std::find(wanted.begin(), wanted.end(), system.categoryId) == wanted.end() ||
            ledger.categoryByKey(system.key) != nullptr) {
            continue;
        }
        CategoryRecord copy = system;
        copy.categoryId = nextCategoryId++;
        if (system.parentId != 0) {
            const CategoryRecord* systemParent = ServerCatalogue::systemCategory(system.parentId);
            const CategoryRecord* parent = ledger.categoryByKey(systemParent->key);
            copy.parentId = parent != nullptr ? parent->categoryId : 0;
            int sort = 0;
            for (const auto& sibling : ledger.categories) {
                sort += sibling.parentId == copy.parentId ? 1 : 0;
            }
            copy.sort = sort;
        }
        ledger.categories.push_back(std::move(copy));
        ++added;
    }
    return added;
}

MessageRecord& ServerState::appendMessage(LedgerRecord& ledger, qint64 memId, qint64 senderUserId,
                                          const std::string& guid, int loadDataType, Json loadData,
                                          const QDateTime& serverUtc, const std::string& clientDate,
                                          int clientTimezone) {
    const std::string serverDate = zone_time::zone8Text(serverUtc);
    const qint64 msgId = ++ledger.lastMsgId;
    MessageRecord record;
    record.senderUserId = senderUserId;
    record.send = Json{{"id", std::to_string(nextDbId++)},
                       {"guid", guid.empty() ? newGuid() : guid},
                       {"status", message_status::normal},
                       {"serverDate", serverDate},
                       {"clientDate", clientDate.empty() ? serverDate : clientDate},
                       {"clientTimezone", clientTimezone},
                       {"msgId", msgId},
                       {"read", false},
                       {"familyId", ledger.familyId},
                       {"memId", memId},
                       {"addTime", serverDate},
                       {"updateTime", serverDate},
                       {"version", 1},
                       {"loadDataType", loadDataType},
                       {"loadData", std::move(loadData)}};
    ledger.messages.push_back(std::move(record));
    return ledger.messages.back();
}

MessageRecord& ServerState::appendFamilyChanged(LedgerRecord& ledger, int familyChangeType, const QDateTime& nowUtc,
                                                qint64 actorUserId) {
    ledger.updateTime = zone_time::zone8Text(nowUtc);
    // A notice needs a sender: the actor's member (even one just removed), else the first
    // administrator speaks for the ledger.
    qint64 memId = 0;
    for (const auto& m : ledger.members) {
        if (actorUserId > 0 && m.userId == actorUserId) {
            memId = m.memId;
            break;
        }
    }
    for (int pass = 0; pass < 2 && memId == 0; ++pass) {
        for (const auto& m : ledger.members) {
            if (!m.deleted && (pass == 1 || m.manageFlag == 1)) {
                memId = m.memId;
                break;
            }
        }
    }
    return appendMessage(
        ledger, memId, actorUserId, "", load_type::statusFamilyChanged,
        Json{{"familyDetailChange", {{"familyId", ledger.familyId}, {"familyChangeType", familyChangeType}}}}, nowUtc,
        "", zone_time::kServerOffsetMinutes);
}

MessageRecord& ServerState::appendCategoryChanged(LedgerRecord& ledger, const QDateTime& nowUtc, qint64 actorUserId) {
    MessageRecord& notice = appendFamilyChanged(ledger, 0, nowUtc, actorUserId);
    notice.send["loadDataType"] = load_type::statusCategoryChanged;
    notice.send["loadData"] = Json{{"familyCategoryChange", {{"familyId", ledger.familyId}}}};
    return notice;
}

Json ServerState::viewOf(const MessageRecord& message, qint64 familyId, qint64 viewerUserId,
                         bool textCoordinates) const {
    Json out = message.send;
    out["read"] = message.senderUserId == viewerUserId || message.msgId() <= readMark(viewerUserId, familyId);
    if (!message.versions.empty()) {
        Json updates = Json::array();
        for (auto it = message.versions.rbegin(); it != message.versions.rend(); ++it) {
            updates.push_back(*it);
        }
        out["updates"] = std::move(updates);
    }
    if (textCoordinates) {
        coordinatesAsText(out);
        if (out.contains("updates")) {
            for (auto& entry : out["updates"]) {
                coordinatesAsText(entry);
            }
        }
    }
    return out;
}

Json ServerState::normalizeAccountingItem(const Json& item, const std::map<std::string, UploadRecord>& uploads) {
    Json out = Json::object();
    Json keys = Json::array();
    if (item.contains("imageKeyList") && item["imageKeyList"].is_array()) {
        for (const auto& key : item["imageKeyList"]) {
            if (key.is_string()) {
                keys.push_back(key);
            }
        }
    }
    out["imageKeyList"] = keys;
    for (const auto& [key, value] : item.items()) {
        if (key == "imageKeyList" || key == "imageVOList") {
            continue;
        }
        if (key == "location" && value.is_object()) {
            Json location = Json::object();
            for (const auto& [part, partValue] : value.items()) {
                if (part == "latitude" || part == "longitude" || part == "altitude") {
                    if (auto number = coordinateOf(partValue)) {
                        location[part] = *number;
                    }
                } else {
                    location[part] = partValue;
                }
            }
            out["location"] = std::move(location);
            continue;
        }
        out[key] = value;
    }
    Json media = Json::array();
    for (const auto& key : keys) {
        const std::string address = key.get<std::string>();
        if (looksLikeVideo(address, uploads)) {
            media.push_back(Json{{"mediaUrl", address}, {"mediaType", 2}});
        } else {
            media.push_back(Json{{"mediaUrl", address},
                                 {"mediaType", 1},
                                 {"image960Url", address},
                                 {"image480Url", address},
                                 {"image240Url", address}});
        }
    }
    out["imageVOList"] = std::move(media);
    return out;
}

// ---- fixtures ----

qint64 ServerState::addUser(const std::string& phone, const std::string& password, const std::string& nickName,
                            int type, const QDateTime& createdUtc) {
    UserRecord u;
    u.userId = nextUserId++;
    u.phone = phone;
    u.passwordMd5 = password.empty() ? std::string() : md5Hex(password);
    u.nickName = nickName;
    u.type = type;
    u.addTimeMs = zone_time::epochMs(createdUtc);
    users[u.userId] = u;
    return u.userId;
}

qint64 ServerState::addLedger(const std::string& name, const std::string& currency, qint64 ownerUserId,
                              const std::string& ownerMemberName, int timeZone, const QDateTime& createdUtc) {
    return createLedger(name, currency, timeZone, ownerUserId, ownerMemberName, createdUtc).familyId;
}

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

qint64 ServerState::memberIdOf(qint64 familyId, qint64 userId) const {
    const LedgerRecord* l = ledger(familyId);
    const MemberRecord* m = l != nullptr ? l->memberOfUser(userId) : nullptr;
    return m != nullptr ? m->memId : 0;
}

qint64 ServerState::addCharge(qint64 familyId, qint64 memId, const ChargeSeed& seed) {
    LedgerRecord* l = ledger(familyId);
    const MemberRecord* m = l != nullptr ? l->member(memId) : nullptr;
    if (m == nullptr) {
        return 0;
    }
    const CategoryRecord* category = l->categoryByKey(seed.categoryKey);
    const std::string itemDate = zone_time::zone8Text(seed.timeUtc);
    Json memIds = Json::array();
    for (qint64 id : seed.memIds) {
        memIds.push_back(id);
    }
    Json location = nullptr;
    if (!seed.city.empty()) {
        location = Json{{"country", seed.country},
                        {"province", seed.province},
                        {"city", seed.city},
                        {"latitude", seed.latitude},
                        {"longitude", seed.longitude}};
    }
    Json foreign = nullptr;
    if (!seed.foreignCode.empty()) {
        foreign = Json{{"code", seed.foreignCode},
                       {"money", centsValue(seed.foreignCents)},
                       {"equation", centsText(seed.foreignCents)},
                       {"rate", seed.foreignRate}};
    }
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

// ---- JSON form ----

namespace {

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
    l.lastMsgId = valueOr<qint64>(j, "lastMsgId", 0);
    for (const auto& m : j.value("members", Json::array())) {
        l.members.push_back(memberOf(m));
    }
    for (const auto& c : j.value("categories", Json::array())) {
        l.categories.push_back(categoryOf(c));
    }
    for (const auto& m : j.value("messages", Json::array())) {
        MessageRecord record;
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
        userList.push_back(qbtest::toJson(u));
    }
    out["users"] = std::move(userList);
    Json sessionList = Json::array();
    for (const auto& [token, userId] : sessions) {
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
        orders.push_back(Json{{"userId", userId}, {"familyIds", ids}});
    }
    out["ledgerOrder"] = std::move(orders);
    Json marks = Json::array();
    for (const auto& [key, msgId] : readMarks) {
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
        codes.push_back(Json{{"code", c.code},
                             {"userId", c.userId},
                             {"familyId", c.familyId},
                             {"masterMemId", c.masterMemId},
                             {"targetMemId", c.targetMemId}});
    }
    out["inviteCodes"] = std::move(codes);
    Json uploadList = Json::array();
    for (const auto& [key, u] : uploads) {
        uploadList.push_back(Json{{"key", u.key}, {"contentType", u.contentType}});
    }
    out["uploads"] = std::move(uploadList);
    return out;
}

std::optional<ServerState> ServerState::fromJson(const Json& json) {
    if (!json.is_object() || json.value("format", std::string()) != "quillbook-loopback-state") {
        return std::nullopt;
    }
    try {
        ServerState s;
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
            s.users[user.userId] = user;
        }
        for (const auto& session : json.value("sessions", Json::array())) {
            s.sessions[valueOr<std::string>(session, "token", "")] = valueOr<qint64>(session, "userId", 0);
        }
        for (const auto& l : json.value("ledgers", Json::array())) {
            LedgerRecord ledger = ledgerOf(l);
            s.ledgers[ledger.familyId] = std::move(ledger);
        }
        for (const auto& order : json.value("ledgerOrder", Json::array())) {
            std::vector<qint64> ids;
            for (const auto& id : order.value("familyIds", Json::array())) {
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
            invitation.status = valueOr<int>(i, "status", member_status::inviting);
            invitation.inviteTime = valueOr<std::string>(i, "inviteTime", "");
            invitation.joinTime = valueOr<std::string>(i, "joinTime", "");
            s.invitations.push_back(invitation);
        }
        for (const auto& c : json.value("inviteCodes", Json::array())) {
            InviteCodeRecord code{valueOr<std::string>(c, "code", ""), valueOr<qint64>(c, "userId", 0),
                                  valueOr<qint64>(c, "familyId", 0), valueOr<qint64>(c, "masterMemId", 0),
                                  valueOr<qint64>(c, "targetMemId", 0)};
            s.inviteCodes[code.code] = code;
        }
        for (const auto& u : json.value("uploads", Json::array())) {
            UploadRecord upload{valueOr<std::string>(u, "key", ""), valueOr<std::string>(u, "contentType", ""), {}};
            s.uploads[upload.key] = upload;
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace qbtest
