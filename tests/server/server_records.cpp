/*
 * Reads and searches the records that the server keeps in memory. A message has no typed copy of
 * its wire fields: the accessors read them from its stored JSON on each call and name a default
 * for each. The ledger lookups scan its vectors, except the one by msgId, which is a binary
 * search. The pointers they return point into those vectors, so adding an element can leave them
 * dangling.
 */
#include "tests/server/server_state.h"

#include "tests/server/json_read.h"

#include <algorithm>

namespace qbtest {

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
    // Both arms give a temporary, a copy of loadData or a null value, which the reference keeps
    // alive until the function returns. The contains() test must come first, because the const
    // operator[] may not be used with a missing key.
    const Json& loadData = send.contains("loadData") ? send["loadData"] : Json();
    return loadDataType() == load_type::charge && loadData.is_object() && loadData.contains("accountingItem") &&
           loadData["accountingItem"].is_object();
}

// ---- LedgerRecord ----

MemberRecord* LedgerRecord::member(qint64 memId) {
    return const_cast<MemberRecord*>(std::as_const(*this).member(memId));
}

// Removed members are found too, unlike in memberOfUser().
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

// A userId of 0 marks a role that no user holds, so it must not match.
const MemberRecord* LedgerRecord::memberOfUser(qint64 userId) const {
    for (const auto& m : members) {
        if (userId > 0 && m.userId == userId && !m.deleted) {
            return &m;
        }
    }
    return nullptr;
}

bool LedgerRecord::isAdmin(qint64 userId) const {
    // Looks at all of the user's members, since the flag need not be on the one memberOfUser()
    // returns.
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

// A root has parentId 0, a big category hangs under a root and a small one under a big one. A
// parent without a parent of its own therefore means that c is big; a root or an unknown key gives
// null.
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
    // lower_bound stops at the first id not below the wanted one: among 1, 2 and 4, a search for 3
    // lands on 4, hence the equality test.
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

}  // namespace qbtest
