/*
 * Holds the lookups and shared changes on the server's in-memory state. Unregistered users and
 * deleted ledgers stay in their maps, and the lookups treat them as absent. A new ledger is stored
 * first and then filled in place with its owner and its categories. Messages and notices go
 * through appendMessage(), which numbers them from counters in the ledger and the state; viewOf()
 * later turns a stored message into a copy for one reader. References to members, categories and
 * messages point into vectors, so they hold until the next one is added.
 */
#include "tests/server/server_state.h"

#include "tests/server/zone_time.h"

#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qbtest {

namespace {

std::string newGuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The shortest text that reads back as the same double.
std::string shortestText(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code needs no check. to_chars() writes no terminating zero, hence the string built
    // from the end pointer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Takes a coordinate as a JSON number or as text that is a number from end to end; other values
// give none.
std::optional<double> coordinateOf(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        double parsed = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // from_chars() stops at the first character it cannot use, so "12.5abc" yields 12.5 with
        // the pointer at "a" and is refused by the end test. It also reads "inf" and "nan", which
        // isfinite() refuses.
        if (result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty() &&
            std::isfinite(parsed)) {
            return parsed;
        }
    }
    return std::nullopt;
}

// Changes the message in place and leaves coordinates that are text already as they are. A message
// without an accounting item or a location passes through unchanged.
void coordinatesAsText(Json& send) {
    if (!send.is_object() || !send.contains("loadData") || !send["loadData"].is_object()) {
        return;
    }
    Json& loadData = send["loadData"];
    if (loadData.contains("accountingItem") && loadData["accountingItem"].is_object()) {
        Json& item = loadData["accountingItem"];
        if (item.contains("location") && item["location"].is_object()) {
            for (const char* key : {"latitude", "longitude", "altitude"}) {
                // The non-const operator[] creates a null entry for an absent key. The null branch
                // below takes it out again, along with coordinates that were stored as null.
                Json& value = item["location"][key];
                if (value.is_number()) {
                    value = shortestText(value.get<double>());
                } else if (value.is_null()) {
                    item["location"].erase(key);
                }
            }
        }
    }
    // A change entry carries a whole earlier message here, with the same nesting, so the function
    // calls itself; the test at its top ends the recursion.
    if (loadData.contains("updateMessage")) {
        coordinatesAsText(loadData["updateMessage"]);
    }
}

// The key is what follows the last "/files/", which is 7 characters long: "x/files/abc" gives
// "abc". Without that part the key is empty.
std::string uploadKeyOf(const std::string& address) {
    const auto at = address.rfind("/files/");
    return at == std::string::npos ? std::string() : address.substr(at + 7);
}

// The content type of a known upload decides, whatever the address ends in. The endings count for
// other addresses only and are compared in lower case.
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

// ---- ServerState: lookups ----

UserRecord* ServerState::user(qint64 userId) {
    auto found = users.find(userId);
    return found == users.end() || found->second.unregistered ? nullptr : &found->second;
}

const UserRecord* ServerState::user(qint64 userId) const {
    auto found = users.find(userId);
    return found == users.end() || found->second.unregistered ? nullptr : &found->second;
}

// Skipping unregistered accounts lets a phone number find its present holder even if an earlier
// account had the same one.
UserRecord* ServerState::userByPhone(const std::string& phone) {
    for (auto& [id, u] : users) {
        if (!phone.empty() && u.phone == phone && !u.unregistered) {
            return &u;
        }
    }
    return nullptr;
}

// The token of a user who has unregistered stops working here, although its session entry remains.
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

// Collects in two passes: first the user's own order, then the remaining ledgers by ascending id.
// With the order 12, 11 and a membership in 13 as well, the result is 12, 11, 13. Ids of deleted
// ledgers, or of ones the user has left, are passed over but stay in the stored order.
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

// The first message of a ledger gets msgId 1, so 0 means that nothing has been read.
qint64 ServerState::readMark(qint64 userId, qint64 familyId) const {
    auto found = readMarks.find({userId, familyId});
    return found == readMarks.end() ? 0 : found->second;
}

// The mark moves forward only: at 8, a late request for 5 leaves it at 8. A missing entry starts
// from 0.
void ServerState::markRead(qint64 userId, qint64 familyId, qint64 msgId) {
    qint64& mark = readMarks[{userId, familyId}];
    mark = std::max(mark, msgId);
}

// ---- ServerState: shared operations ----

std::string ServerState::signIn(qint64 userId) {
    // Unguessable: a random UUID; the counter only keeps two tokens of one run apart.
    const std::string token = QUuid::createUuid().toString(QUuid::Id128).toStdString() + std::to_string(++tokenCounter);
    // Earlier tokens of the user stay valid, so one user can have several sessions.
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
    // The key is read before the assignment moves the record out. stored is the map's own element,
    // which keeps its address when other ledgers are added, and the steps below must work on it
    // rather than on the emptied local.
    LedgerRecord& stored = ledgers[ledger.familyId] = std::move(ledger);
    // The owner is of type 2 (family) with manage flag 1 (administrator). The reference holds
    // until another member is added, so the creator flag is set at once.
    MemberRecord& owner = addMemberTo(stored, ownerMemberName, ownerUserId, 2, 1);
    owner.creator = true;
    std::vector<qint64> ids;
    // An empty list differs from no list: it leaves the ledger with the roots alone, while no list
    // brings the whole tree.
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

// Does not look for an existing member of the same user, so one who comes back gets a new entry
// beside the removed one. The familyId is copied from the ledger, which must have its id by now.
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

// First collects the wanted system ids, then copies those the ledger lacks. Take a big category 20
// under root 2 with small ones 201 and 202: naming 201 brings 20 and 201, naming 20 alone brings
// all three, and naming 20 and 201 leaves 202 out. Repeated ids in the list do no harm, as it is
// only searched.
int ServerState::addSystemCategories(LedgerRecord& ledger, const std::vector<qint64>& systemIds) {
    // The roots always exist; a small category brings its big category along, and a big category
    // named without any of its small ones brings all of them (as the lists of system categories show
    // it): a big category alone offers nothing to book a charge on.
    std::vector<qint64> wanted = {1, 2};
    const auto named = [&systemIds](qint64 id) { return std::find(systemIds.begin(), systemIds.end(), id) != systemIds.end(); };
    for (qint64 id : systemIds) {
        const CategoryRecord* c = ServerCatalogue::systemCategory(id);
        if (c == nullptr) {
            continue;
        }
        const CategoryRecord* parent = ServerCatalogue::systemCategory(c->parentId);
        // A parent that is not a root makes this a small category, so its big one has to come too.
        if (parent != nullptr && parent->parentId != 0) {
            wanted.push_back(parent->categoryId);
        }
        wanted.push_back(id);
        if (parent != nullptr && parent->parentId == 0) {
            std::vector<qint64> smalls;
            bool anyNamed = false;
            for (const auto& small : ServerCatalogue::systemCategories()) {
                if (small.parentId == id) {
                    smalls.push_back(small.categoryId);
                    anyNamed = anyNamed || named(small.categoryId);
                }
            }
            if (!anyNamed) {
                wanted.insert(wanted.end(), smalls.begin(), smalls.end());
            }
        }
    }
    int added = 0;
    // In the system tree's order, so parents come before children.
    for (const auto& system : ServerCatalogue::systemCategories()) {
        // The ledger's copies have ids of their own, so the key tells whether one is there
        // already. Calling again with the same ids adds nothing and returns 0.
        if (std::find(wanted.begin(), wanted.end(), system.categoryId) == wanted.end() ||
            ledger.categoryByKey(system.key) != nullptr) {
            continue;
        }
        CategoryRecord copy = system;
        copy.categoryId = nextCategoryId++;
        if (system.parentId != 0) {
            const CategoryRecord* systemParent = ServerCatalogue::systemCategory(system.parentId);
            // The parent link must point to the ledger's copy, not to the system id. If the system
            // parent 20 was copied as 5003, its small categories get parentId 5003.
            const CategoryRecord* parent = ledger.categoryByKey(systemParent->key);
            copy.parentId = parent != nullptr ? parent->categoryId : 0;
            int sort = 0;
            // Counts the siblings already in the ledger, so the new category sorts after them: the
            // first gets 0, the third 2.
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
    // The counter only grows, which keeps the messages in ascending msgId order, as the binary
    // search in LedgerRecord::message() requires.
    const qint64 msgId = ++ledger.lastMsgId;
    MessageRecord record;
    record.senderUserId = senderUserId;
    // "id" is text and unique across all ledgers, while "msgId" counts within one ledger. "read"
    // is a placeholder that viewOf() replaces for each reader.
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
    // A notice needs a sender: the actor's member of now (one who came back has a new member beside
    // the one that left), else the one just removed, else the first administrator speaks for the ledger.
    qint64 memId = 0;
    if (const MemberRecord* active = ledger.memberOfUser(actorUserId)) {
        memId = active->memId;
    }
    // Reached without a result when the user has no active member; it then takes the user's first
    // entry, removed or not.
    for (const auto& m : ledger.members) {
        if (memId == 0 && actorUserId > 0 && m.userId == actorUserId) {
            memId = m.memId;
            break;
        }
    }
    // The first pass accepts administrators, the second any member not removed. If there is none,
    // memId stays 0.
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

// Appends through appendFamilyChanged() to share its choice of sender and its update of the
// ledger's time, then replaces kind and content in the stored message. The change type 0 passed on
// is thereby overwritten.
MessageRecord& ServerState::appendCategoryChanged(LedgerRecord& ledger, const QDateTime& nowUtc, qint64 actorUserId) {
    MessageRecord& notice = appendFamilyChanged(ledger, 0, nowUtc, actorUserId);
    notice.send["loadDataType"] = load_type::statusCategoryChanged;
    notice.send["loadData"] = Json{{"familyCategoryChange", {{"familyId", ledger.familyId}}}};
    return notice;
}

Json ServerState::viewOf(const MessageRecord& message, qint64 familyId, qint64 viewerUserId,
                         bool textCoordinates) const {
    Json out = message.send;
    // A user's own messages count as read; for others the mark is inclusive, so with a mark of 5,
    // message 5 is read and 6 is not.
    out["read"] = message.senderUserId == viewerUserId || message.msgId() <= readMark(viewerUserId, familyId);
    if (!message.versions.empty()) {
        Json updates = Json::array();
        // Versions are stored oldest first but sent newest first. A message that was never changed
        // has no "updates" at all.
        for (auto it = message.versions.rbegin(); it != message.versions.rend(); ++it) {
            updates.push_back(*it);
        }
        out["updates"] = std::move(updates);
    }
    if (textCoordinates) {
        coordinatesAsText(out);
        if (out.contains("updates")) {
            // The call above follows "loadData" only, so the entries of "updates" need their own.
            for (auto& entry : out["updates"]) {
                coordinatesAsText(entry);
            }
        }
    }
    return out;
}

// Builds a new item and leaves the given one untouched. Fields without special handling are copied
// in their order.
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
    // Set before the loop because this JSON type keeps insertion order, which puts the list first.
    // It is an array even when the item had none, and entries that are not text are dropped.
    out["imageKeyList"] = keys;
    for (const auto& [key, value] : item.items()) {
        // The key list is already written, and the media list is rebuilt below, so an incoming one
        // is ignored.
        if (key == "imageKeyList" || key == "imageVOList") {
            continue;
        }
        if (key == "location" && value.is_object()) {
            Json location = Json::object();
            for (const auto& [part, partValue] : value.items()) {
                if (part == "latitude" || part == "longitude" || part == "altitude") {
                    // Text such as "31.2" becomes the number 31.2; a coordinate that cannot be
                    // read is left out of the location.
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
            // No scaled copies are made here, so the three sizes all carry the address of the
            // image itself.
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

}  // namespace qbtest
