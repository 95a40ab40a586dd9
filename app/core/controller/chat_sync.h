#pragma once

#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_results.h"
#include "app/core/controller/chat_room_operations.h"
#include "app/core/controller/sse_business_dispatch.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/api_response.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatCommonData;
class ChatDevice;
class ChatEventHandler;
class ChatLedgers;
class ChatRoom;
class ChatSignedInUser;
class ChatStreamLink;
class ClockTimer;
class QObject;

// The chat's sync with the caches and the server: the signed-in user's rooms from the caches first,
// then the server (profile, ledger list, every room's newest messages, the event stream), pages of a
// room and one charge. Everything it brings in enters the rooms through the merge path; what else
// happens at its steps is told through its ports.
class ChatSync : public ChatRoomPaging {
public:
    static constexpr int kTimerIntervalMs = 500;
    // A failed catch-up is tried again after this wait, doubled at each failure up to the most.
    static constexpr int kCatchUpRetryFirstMs = 1000;
    static constexpr int kCatchUpRetryMostMs = 60000;
    // A ledger (or the ledger list) the server refused this many catch-ups in a row is not tried
    // again until a later load: a refusal that lasts stops.
    static constexpr int kMostCatchUpRefusals = 3;
    // Most calls one load makes after its first (answers past the server's cap, pages before a
    // stretch that began above held messages).
    static constexpr int kMostLoadRounds = 1000;

    // What the sync works with: the merge path, the stores it reads, the server, and the services
    // around the chat it asks at its steps.
    struct Uses : ChatStoreAccess {
        // Takes the stream's business events; none in a sync that does not follow the stream.
        ChatEventHandler* events;
        ChatSignedInUser& user;
        ChatLedgers& ledgers;
        ChatDevice& device;
        ChatStreamLink& stream;
        ChatCommonData& common;
    };

    struct Ports {
        // The server answers again: the stream connected, or a ping's answer came.
        std::function<void()> onStreamAlive;
        // A room's cached messages were read.
        std::function<void(qint64 familyId)> onRoomCached;
        // A remote load went through every step.
        std::function<void()> onRemoteLoaded;
        // A load ended: the chat state changed as a whole.
        std::function<void()> notify;
    };

    // `owner` holds the stream's timer.
    ChatSync(Uses uses, QObject& owner, Ports ports);
    ~ChatSync() override;

    bool isInited() const;
    // Loads the signed-in user's data: the caches at once, the server now or right after; or why
    // nothing of it was loaded (`loadedAlready`, `notSignedIn`, `signedOut`).
    QCoro::Task<ChatSyncResult<>> init();
    QCoro::Task<ChatSyncResult<>> _loadCache();
    // Reads every room's cached messages: the number of rooms read.
    QCoro::Task<int> loadCachedRoomsMessages();
    // One load at a time: a call while one runs returns at once. Answers `offline`, or the first step
    // that failed (the steps after it ran all the same, but the stream connects only after the
    // messages loaded).
    QCoro::Task<ChatSyncResult<>> loadRemote(bool forced = false);
    bool isLoadingRemote() const { return _busy; }
    // Every listed ledger's messages after its sync position, and its totals; with `asked`, from the
    // positions taken then (a ledger listed since asks from its own).
    QCoro::Task<ChatLoadResult> loadAllRoomsMessages(std::optional<QList<FamilyMessageRequest>> asked = std::nullopt);
    // After the event stream connected (`ledgersToo` when it came back after a loss, so that changes
    // of the ledgers were missed as well): every listed ledger's messages since its sync position and
    // its totals, which the stream could not bring before it was open. Asked while a load or another
    // catch-up runs, it runs right after that one ends. What failed of it is tried again after a
    // wait that grows (`kCatchUpRetryFirstMs` to `kCatchUpRetryMostMs`): the ledger list, and the
    // ledgers whose messages failed, each alone; a call that did not reach the server always, one
    // the server refused until it refused `kMostCatchUpRefusals` catch-ups in a row (a later answer
    // recovers it). A new request starts the waits over, sign-out ends them.
    void requestCatchUp(bool ledgersToo);
    bool isCatchUpRetryWaiting() const;
    bool isCatchUpPending() const { return _catchUpPending; }
    bool isCatchingUp() const { return _catchingUp; }
    // `rooms`: only these ledgers' messages (none: every listed ledger's).
    QCoro::Task<ChatSyncResult<>> catchUp(bool ledgersToo = true, std::optional<QSet<qint64>> rooms = std::nullopt);
    QList<FamilyMessageRequest> getFamilyMessageRequest();
    // The message id a load of the room asks from: its sync position, never the highest id it holds
    // (the user's own sends and pushed messages may stand above others' messages not loaded yet).
    qint64 getMaxMsgIdForRequest(ChatRoom& room);
    QCoro::Task<ChatLoadResult> loadRoomNextPage(std::shared_ptr<ChatRoom> room) override;
    QCoro::Task<ChatLoadResult> loadRoomPrePage(std::shared_ptr<ChatRoom> room) override;
    // One charge from the server, merged into its room when the user has the ledger; the reply as is.
    QCoro::Task<ApiResponse<ChatResponseSend>> getChargeDetail(QString id);

    // The first connection there of the given kinds, else of the device's now; `offline` when none.
    static QCoro::Task<ChatSyncResult<ConnectivityKind>> updateConnectivity(
        ChatDevice& device, std::optional<QList<ConnectivityKind>> results = std::nullopt);

    // Sign-out: loads in progress end, the stream's timer stops.
    void reset();

private:
    // What a catch-up asks: the ledger list too, and the messages of these ledgers (none: all).
    struct CatchUpAsk {
        bool ledgersToo = false;
        std::optional<QSet<qint64>> rooms;
        void add(const CatchUpAsk& more);
    };

    QCoro::Task<ChatSyncResult<>> _loadRemoteSteps(bool forced);
    // loadAllRoomsMessages, for the ledgers `only` names (none: every listed one); the ledgers whose
    // messages did not load go into `failed`.
    QCoro::Task<ChatLoadResult> _loadRoomsMessages(std::optional<QList<FamilyMessageRequest>> asked,
                                                   std::optional<QSet<qint64>> only, QSet<qint64>& failed);
    // One list call for `requests` (split per ledger when the server refused one of them); the
    // ledgers whose messages did not load go into `failed`, those that loaded leave it.
    QCoro::Task<ChatLoadResult> _loadRooms(QList<FamilyMessageRequest> requests, QSet<qint64>& failed);
    // What the room asks after its answer to `previous`: with `newer`, the messages after its
    // position when that answer moved it (one answer may not carry all); else the page before its
    // stretch while that stretch has not met the messages held below it. None when it is done.
    std::optional<FamilyMessageRequest> _followingAsk(const FamilyMessageRequest& previous, bool newer);
    void _askCatchUp(bool ledgersToo, std::optional<QSet<qint64>> rooms);
    // The ledgers of `asked` (those of `rooms` when given) the server refused count one refusal more;
    // those that loaded count none.
    void _countRefusals(const QList<FamilyMessageRequest>& asked, const std::optional<QSet<qint64>>& rooms,
                        const QSet<qint64>& failedRooms, const QSet<qint64>& refusedRooms);
    void _retryCatchUpLater(const CatchUpAsk& again);
    // The call did not reach the server, or came back without an answer of its own (a time-out, a
    // lost connection, an HTTP error status): another try may go through, unlike an answer that said
    // no.
    template <typename Reason>
    static bool _isTransportFailure(const Failure<Reason>& failure) {
        return failure.call() && failure.call()->isLocal();
    }
    void _stopCatchUpRetry();
    QCoro::Task<ChatLoadResult> _loadRoomPage(std::shared_ptr<ChatRoom> room, FamilyMessageRequest asked);
    void _notifyLoadEnded();
    // A load or catch-up ended: a catch-up asked meanwhile starts now.
    void _runPendingCatchUp();

    Uses _uses;
    ChatMerge& _merge;
    QObject& _owner;
    Ports _ports;
    bool _busy = false;
    // A catch-up after the stream connected runs; a remote load asked meanwhile still runs whole.
    bool _catchingUp = false;
    // A catch-up was asked while a load or another catch-up ran: it runs once that one ended.
    bool _catchUpPending = false;
    CatchUpAsk _pending;
    // The last ledger list did not load: a catch-up asks it again.
    bool _ledgersStale = false;
    ClockTimer* _timer = nullptr;
    // The wait before a failed catch-up is tried again; 0 until one failed.
    ClockTimer* _retryTimer = nullptr;
    int _catchUpRetryMs = 0;
    CatchUpAsk _retry;
    // Catch-ups in a row the server refused, per ledger and for the ledger list.
    QHash<qint64, int> _roomRefusals;
    int _listRefusals = 0;
    // The signed-in session's loads; sign-out ends them.
    Lifetime _session;
    Lifetime _life;
};
