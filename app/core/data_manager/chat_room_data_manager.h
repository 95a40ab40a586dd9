#pragma once

#include "app/core/room/chat_room.h"
#include "app/core/room/room_directory.h"
#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ChargeIconCatalogue;

class StorageBase;

// The signed-in user's ledgers as chat rooms, in the order of the server's ledger list: one room
// object per ledger from its first mention until sign-out, updated in place by every load (a ledger
// that leaves the list and comes back finds its room object again, with the state of this run anew
// as for a new room). The room holds all of its ledger (its message list and its controller), so
// finding the room finds the ledger; sign-out closes the rooms' message caches and lets go of the
// rooms (each room's controller goes with it). It opens the user's four boxes
// ("room_values_", "room_category_", "room_family_" and "room_cache_" + user id), remembers the
// ledger list and the open ledger across restarts, applies ledger details, messages and statistics
// to the rooms, and keeps the flag that some ledger has unread messages.
//
// Registered at start-up (also as the ChatRoomDirectory the charges ask for category icons); the family
// controller starts it for the signed-in user, the chat controller feeds it and signs it out. Box
// operations before `init` or after `doLogout` find no box and do nothing.
//
// A ledger the user joins while signed in (one a load lists after the first ledger list of the
// sign-in came) is announced with `joined`: the chat loads its newest messages and totals, and lets
// go of a room controller the ledger kept from an earlier membership.
class ChatRoomDataManager : public QObject, public ChatRoomDirectory, public RoomDirectory {
    Q_OBJECT
public:
    static inline const QString kActiveFamilyKey = QStringLiteral("activeFamily");
    static inline const QString kFamilyIdListKey = QStringLiteral("familyIdList");
    static inline const QString kFamiliesTimeKey = QStringLiteral("families_time");

    // Category icons the ledgers do not name come from `icons` (none: the default icon).
    explicit ChatRoomDataManager(std::shared_ptr<const ChargeIconCatalogue> icons = nullptr);
    ~ChatRoomDataManager() override;


    // True while some room's counter holds unread messages.
    Rx<bool> newMessageFlag{false};

    std::optional<qint64> userId() const { return _userId; }
    const std::shared_ptr<StorageBase>& valuesBox() const { return _valuesBox; }
    const std::shared_ptr<StorageBase>& categoryBox() const { return _categoryBox; }
    const std::shared_ptr<StorageBase>& familyBox() const { return _familyBox; }
    const std::shared_ptr<StorageBase>& cacheBox() const { return _cacheBox; }

    // Opens the user's boxes (signing another user out first) and rebuilds the rooms from the
    // stored ledger list.
    QCoro::Task<void> init(qint64 userId);
    // Saves the user's boxes (they stay open), closes the message caches, forgets the rooms and the user.
    QCoro::Task<void> doLogout();
    // Saves the values box, then the cache box; errors are logged.
    QCoro::Task<void> flushCache();
    // Rebuilds the rooms from "familyIdList" (ids that are no positive number are skipped).
    void readCache();

    QStringList familyIdList() const;
    void setFamilyIdList(const QStringList& ids);

    // The rooms of the ledger list, in its order.
    const QList<std::shared_ptr<ChatRoom>>& listed() const { return _listed; }
    // The ledger's room of this sign-in, listed or not (`ChatRoom::listed` tells): a ledger that left
    // the list keeps its room (with its messages and controller), and finds the same object when it
    // comes back. None for a ledger that never had one. The one lookup of a room by ledger id: a
    // reader that wants listed ledgers only asks the room found (`ChatRoom::listed`, `listedOnly`).
    std::shared_ptr<ChatRoom> find(std::optional<qint64> familyId) const override;
    // Every room of this sign-in, listed or not.
    std::vector<std::shared_ptr<ChatRoom>> rooms() const;
    // Whether the room is this sign-in's room of its ledger.
    bool holds(const ChatRoom& room) const { return _rooms.value(room.familyId()).get() == &room; }
    // Lets go of every room's controller: they act through the chat controller, which is going.
    void dropControllers();
    // The room list becomes one room per ledger of the list, in its order, each stored with its
    // detail and its state of this run anew; a ledger's room is the one it had before, when it had
    // one. None empties the list.
    void setFamilies(const std::optional<ImmutableList<FamilyResponseDetail>>& families);
    // Stores a ledger's detail in its room, appending a room when the ledger is not listed (a room
    // that comes back starts its state of this run anew).
    void updateFamilyDetail(const FamilyResponseDetail& detail);
    // Removes the ledger's rooms and rewrites the stored list.
    void unfollowFamily(qint64 familyId);
    // Stores the room list's ledger ids and when they were written.
    void updateFamilyDataUpdateTime();

    // The ledger whose room is open, kept across restarts; none without the cache box.
    std::optional<qint64> activeFamilyId() const;
    void setActiveFamilyId(std::optional<qint64> familyId);
    // The position of the active ledger's room; -1 when there is none.
    int activeFamilyIndex() const;

    bool hasNewMessage() const;
    void roomCounterReadAll(qint64 msgId, ChatRoom& room);
    // The batch's last message may become the room's last one, then the batch is counted.
    void updateLastMessageAndCounter(qint64 familyId, ChatRoom* room, const std::vector<ChatMessageItem>& messages);
    // Stores a ledger's statistics (and those by range); false when the ledger has no room.
    bool updateStatistics(qint64 familyId, const ChargeOverviewResponseStatistics& statistics,
                          const std::optional<ChargeOverviewStatisticsMap>& statisticsMap, ChatRoom* room = nullptr);

    // The member with that id in the first ledger (in list order) whose detail lists it.
    std::optional<FamilyResponseMember> findMember(std::optional<qint64> memId) const;

    // ---- ChatRoomDirectory ----
    // A web address given is kept; else the ledger's category icon, else the icon catalogue's
    // address for the icon id, else the money bag asset.
    QString getCategoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                               const std::optional<QString>& categoryKey,
                               const std::optional<QString>& iconUrl) const override;
    // The room of the ledger (`find`).
    const ChatRoomInfo* roomInfo(std::optional<qint64> familyId) const override;

Q_SIGNALS:
    // A load listed a ledger the ledger list of this sign-in did not have (joined, or joined again).
    void joined(qint64 familyId);

private:
    // Makes the ledger's room of this sign-in unless it has one (a room of boxes closed since is
    // made anew); none while no boxes are open. Only a ledger list or a ledger's detail makes rooms.
    std::shared_ptr<ChatRoom> _make(qint64 familyId);
    void _setListed(QList<std::shared_ptr<ChatRoom>> listed);
    void _updateNewMessageFlag();
    void _startFlushCache();
    QCoro::Task<void> _closeDb();

    std::shared_ptr<const ChargeIconCatalogue> _icons;
    std::shared_ptr<StorageBase> _cacheBox;
    std::shared_ptr<StorageBase> _valuesBox;
    std::shared_ptr<StorageBase> _categoryBox;
    std::shared_ptr<StorageBase> _familyBox;
    std::optional<qint64> _userId;
    // Every room made since the user's boxes were opened, listed or not, by ledger id.
    QHash<qint64, std::shared_ptr<ChatRoom>> _rooms;
    // The rooms of the ledger list, in its order (each marked `listed`).
    QList<std::shared_ptr<ChatRoom>> _listed;
    // Moves on at every sign-in and sign-out: an `init` that a sign-out overtook stops.
    quint64 _session = 0;
    // Whether a ledger list from the server came since the boxes were opened: ledgers listed after
    // it are joined ones.
    bool _listLoaded = false;
    Lifetime _life;
};
