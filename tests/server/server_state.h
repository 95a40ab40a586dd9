#pragma once

// Everything the loopback server knows, in memory: users and their sign-in tokens, ledgers with
// their members, category trees and messages, invitations, read marks, presence and uploads. Pure
// data with lookups and the operations that several endpoints share; no locking (the owner locks)
// and no I/O. The whole of it (uploads apart) converts to JSON and back, which is what the
// standalone server keeps across restarts.
//
// Messages are kept as the server sends them (the JSON of a server message, "ChatResponseSend"),
// with the viewer-dependent "read" flag filled in when one is answered to a user.

#include "tests/server/server_catalogue.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qbtest {

using Json = nlohmann::ordered_json;

// Message kinds on the wire (the index of the client's message type).
namespace load_type {
constexpr int none = 0;
constexpr int text = 1;
constexpr int image = 3;
constexpr int video = 4;
constexpr int charge = 5;
constexpr int statusMessageUpdate = 6;
constexpr int statusMessageDelete = 7;
constexpr int statusFamilyChanged = 8;
constexpr int statusCategoryChanged = 9;
constexpr int statusStatistics = 10;
constexpr int statusRecalled = 11;
}  // namespace load_type

// The server's status of a stored message.
namespace message_status {
constexpr int normal = 1;
constexpr int recalled = 2;
constexpr int deleted = 99;
}  // namespace message_status

// Member invitation status (index of the client's member status) and manage flags.
namespace member_status {
constexpr int added = 1;
constexpr int notInvited = 2;
constexpr int inviting = 3;
constexpr int rejected = 4;
}  // namespace member_status

struct UserRecord {
    qint64 userId = 0;
    std::string phone;
    std::string passwordMd5;  // lower-case hex as the client sends it; empty while none is set
    std::string nickName;
    int type = 0;  // 99: administrator of the service
    qint64 addTimeMs = 0;
    std::string summary;
    std::string icon;
    std::string coverImgUrl;
    std::string notDisturbStart;
    std::string notDisturbEnd;
    bool unregistered = false;
};

struct MemberRecord {
    qint64 memId = 0;
    qint64 familyId = 0;
    qint64 userId = 0;  // 0 while no user holds the role
    std::string name;
    int type = 2;        // 1 friend, 2 family, 3 virtual
    int manageFlag = 0;  // 1 administrator
    std::string birthday;
    std::string icon;  // an address, or a "/files/..." path of an upload
    int status = member_status::added;
    bool creator = false;
    bool deleted = false;
    int homePageDisplay = 1;
};

struct MessageRecord {
    Json send;  // the message as the server sends it, current version
    qint64 senderUserId = 0;
    // Every version of the charge, oldest first, once it has been changed; each is a status entry
    // whose "loadData.updateMessage" holds the message as it was then.
    std::vector<Json> versions;

    qint64 msgId() const;
    std::string dbId() const;
    std::string guid() const;
    int status() const;
    int loadDataType() const;
    qint64 memId() const;
    bool isCharge() const;
};

struct LedgerRecord {
    qint64 familyId = 0;
    std::string name;
    std::string addTime;
    std::string updateTime;
    std::string iconUrl;
    std::string coverImage;
    std::string animation;
    int creatorInvite = 0;
    int forbidMemberSetting = 0;
    int forbidMemberEdite = 0;
    int statisticsRangeType = 2;
    std::string currency = "CNY";
    int timeZone = 480;  // minutes from UTC
    bool deleted = false;
    qint64 lastMsgId = 0;
    std::vector<MemberRecord> members;
    std::vector<CategoryRecord> categories;  // roots first, then as added
    std::vector<MessageRecord> messages;     // ascending msgId

    MemberRecord* member(qint64 memId);
    const MemberRecord* member(qint64 memId) const;
    // The user's first member that has not been removed.
    MemberRecord* memberOfUser(qint64 userId);
    const MemberRecord* memberOfUser(qint64 userId) const;
    bool hasUser(qint64 userId) const {
        return memberOfUser(userId) != nullptr;
    }
    bool isAdmin(qint64 userId) const;
    // The users holding a member that has not been removed.
    std::vector<qint64> userIds() const;

    const CategoryRecord* category(qint64 categoryId) const;
    const CategoryRecord* categoryByKey(const std::string& key) const;
    const CategoryRecord* root(int type) const;
    // The big category a key belongs to: the category itself when it is big, its parent when small.
    const CategoryRecord* bigOf(const std::string& key) const;

    MessageRecord* message(qint64 msgId);
    MessageRecord* messageByDbId(const std::string& dbId);
    MessageRecord* messageByGuid(const std::string& guid);
};

struct InvitationRecord {
    qint64 inviteId = 0;
    qint64 familyId = 0;
    qint64 masterMemId = 0;
    qint64 targetMemId = 0;  // 0: a new member
    std::string phone;
    std::string message;
    int status = member_status::inviting;  // inviting, added (accepted) or rejected
    std::string inviteTime;
    std::string joinTime;
};

struct InviteCodeRecord {
    std::string code;
    qint64 userId = 0;
    qint64 familyId = 0;
    qint64 masterMemId = 0;
    qint64 targetMemId = 0;
};

struct UploadRecord {
    std::string key;
    std::string contentType;
    std::string bytes;
};

// What a charge made by a fixture holds. Money in cents.
struct ChargeSeed {
    static ChargeSeed of(int kind, qint64 cents, std::string categoryKey, QDateTime timeUtc = {},
                         std::vector<qint64> memIds = {}, qint64 cashierId = 0) {
        ChargeSeed seed;
        seed.kind = kind;
        seed.cents = cents;
        seed.categoryKey = std::move(categoryKey);
        seed.timeUtc = std::move(timeUtc);
        seed.memIds = std::move(memIds);
        seed.cashierId = cashierId;
        return seed;
    }

    int kind = 2;  // 1 income, 2 expense
    qint64 cents = 0;
    std::string categoryKey;
    QDateTime timeUtc;
    std::vector<qint64> memIds;
    qint64 cashierId = 0;
    std::string desc;
    std::string store;
    std::string project;
    // A foreign currency: code, amount in its cents and rate; empty code for none.
    std::string foreignCode;
    qint64 foreignCents = 0;
    double foreignRate = 0;
    // A place (country, province, city) with coordinates; empty city for none.
    std::string country;
    std::string province;
    std::string city;
    double latitude = 0;
    double longitude = 0;
};

class ServerState {
public:
    qint64 nextUserId = 1001;
    qint64 nextFamilyId = 11;
    qint64 nextMemberId = 101;
    qint64 nextCategoryId = 5001;
    qint64 nextInviteId = 1;
    qint64 nextDbId = 700001;
    qint64 nextGroupMessageId = 1;
    qint64 nextUploadId = 1;
    qint64 tokenCounter = 0;

    std::map<qint64, UserRecord> users;
    std::map<std::string, qint64> sessions;  // token -> user
    std::map<qint64, LedgerRecord> ledgers;
    std::map<qint64, std::vector<qint64>> ledgerOrder;      // user -> ledger ids in their order
    std::map<std::pair<qint64, qint64>, qint64> readMarks;  // (user, ledger) -> read up to msgId
    std::map<qint64, int> presence;                         // user -> 1 online, 2 background, 3 offline
    std::vector<InvitationRecord> invitations;
    std::map<std::string, InviteCodeRecord> inviteCodes;
    std::map<std::string, UploadRecord> uploads;  // not part of the JSON form

    // ---- lookups ----
    UserRecord* user(qint64 userId);
    const UserRecord* user(qint64 userId) const;
    UserRecord* userByPhone(const std::string& phone);
    std::optional<qint64> userOfToken(const std::string& token) const;
    // A ledger that has not been deleted.
    LedgerRecord* ledger(qint64 familyId);
    const LedgerRecord* ledger(qint64 familyId) const;
    // The user's ledgers in the user's order (ledgers joined later at the end).
    std::vector<LedgerRecord*> ledgersOf(qint64 userId);
    InvitationRecord* invitation(qint64 inviteId);
    qint64 readMark(qint64 userId, qint64 familyId) const;
    void markRead(qint64 userId, qint64 familyId, qint64 msgId);

    // ---- operations shared by endpoints and fixtures ----
    // A fresh token for the user.
    std::string signIn(qint64 userId);
    // A ledger with the owner as its administrator and, unless `systemCategoryIds` is given, the
    // whole system category tree.
    LedgerRecord& createLedger(const std::string& name, const std::string& currency, int timeZone, qint64 ownerUserId,
                               const std::string& ownerMemberName, const QDateTime& nowUtc,
                               const std::optional<std::vector<qint64>>& systemCategoryIds = std::nullopt);
    MemberRecord& addMemberTo(LedgerRecord& ledger, const std::string& name, qint64 userId, int type, int manageFlag);
    // Copies system categories that the ledger does not have yet, with the big categories above
    // chosen small ones and all small ones of a big category chosen without any; returns how many
    // were added.
    int addSystemCategories(LedgerRecord& ledger, const std::vector<qint64>& systemIds);
    // Appends a message with the next msgId of the ledger.
    MessageRecord& appendMessage(LedgerRecord& ledger, qint64 memId, qint64 senderUserId, const std::string& guid,
                                 int loadDataType, Json loadData, const QDateTime& serverUtc,
                                 const std::string& clientDate, int clientTimezone);
    // A status notice that the ledger's details changed (`familyChangeType` 0..4), sent by the
    // acting user's member, or by the first administrator when the user has none.
    MessageRecord& appendFamilyChanged(LedgerRecord& ledger, int familyChangeType, const QDateTime& nowUtc,
                                       qint64 actorUserId = 0);
    MessageRecord& appendCategoryChanged(LedgerRecord& ledger, const QDateTime& nowUtc, qint64 actorUserId = 0);
    // The message as the given user sees it.
    Json viewOf(const MessageRecord& message, qint64 familyId, qint64 viewerUserId, bool textCoordinates) const;
    // A stored accounting item in the form replies carry: "imageKeyList" first and never null, the
    // coordinates as numbers, "imageVOList" made from the media addresses.
    static Json normalizeAccountingItem(const Json& item, const std::map<std::string, UploadRecord>& uploads);

    // ---- fixtures ----
    qint64 addUser(const std::string& phone, const std::string& password, const std::string& nickName, int type = 0,
                   const QDateTime& createdUtc = QDateTime::currentDateTimeUtc());
    qint64 addLedger(const std::string& name, const std::string& currency, qint64 ownerUserId,
                     const std::string& ownerMemberName, int timeZone = 480,
                     const QDateTime& createdUtc = QDateTime::currentDateTimeUtc());
    qint64 addMember(qint64 familyId, const std::string& name, qint64 userId = 0, int manageFlag = 0, int type = 2);
    // The user's member in the ledger; 0 when none.
    qint64 memberIdOf(qint64 familyId, qint64 userId) const;
    // Returns the msgId.
    qint64 addCharge(qint64 familyId, qint64 memId, const ChargeSeed& seed);
    qint64 addText(qint64 familyId, qint64 memId, const std::string& text, const QDateTime& timeUtc);
    qint64 addInvitation(qint64 familyId, qint64 masterMemId, const std::string& phone, const std::string& message,
                         qint64 targetMemId, const QDateTime& nowUtc = QDateTime::currentDateTimeUtc());

    // ---- JSON form ----
    Json toJson() const;
    // None when the JSON is not a state this server wrote.
    static std::optional<ServerState> fromJson(const Json& json);

    static std::string md5Hex(const std::string& text);
};

}  // namespace qbtest
