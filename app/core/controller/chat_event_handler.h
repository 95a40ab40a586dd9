#pragma once

#include "app/core/controller/sse_business_dispatch.h"
#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChatLedgers;
class ChatMerge;
class ChatMessageDataManager;
class ChatRoom;
class ChatRoomDataManager;

// Why a pushed message event was not taken.
enum class ChatEventError {
    noPayload,              // neither a message nor a batch came with it
    missingIds,             // the ledger, sender or message number is missing or not positive
    unknownLedgerOrMember,  // a ledger the user does not have, or a sender it does not list
};
QB_ENUM_NAMES(ChatEventError, noPayload, missingIds, unknownLedgerOrMember)

// What a pushed message event brought into its room: the messages merged and those left out (from
// another ledger, or from a sender the ledger does not list).
struct ChatEventTaken {
    int merged = 0;
    int leftOut = 0;
    bool operator==(const ChatEventTaken&) const = default;
};

// The events the server pushes on the stream, read, turned into merges into the rooms: new
// messages, read marks, status messages (edits, deletes, recalls, ledger and category changes) and
// the ledger's totals. A payload the client cannot trust changes nothing. The rooms and their
// message stores announce what changed; `notify` hears of new totals, which the chat state as a
// whole shows; `refused` hears, once per event, of messages refused because their ledger or sender
// is not known (the user is told of those), the handler itself shows nothing.
//
// Some events need the ledger reloaded first, and wait for it: a change of the ledger (a member
// joined, left or changed, its settings changed) reloads its detail, or the ledger list when the
// user does not have the ledger yet (joined by application); a message from a member the cached
// detail does not list yet reloads the detail once. The ledger's events that arrive meanwhile wait
// behind the reload, in their order, so none of a new member's messages is lost.
class ChatEventHandler {
public:
    // What the handler works with: the merge path, the stores it changes beside it, and the ledgers
    // it reloads.
    struct Uses {
        ChatMerge& merge;
        ChatRoomDataManager& rooms;
        ChatMessageDataManager& messages;
        ChatLedgers& ledgers;
    };

    ChatEventHandler(Uses uses, std::function<void()> notify, std::function<void(ChatEventError)> refused = {});

    // A business event of the stream: handed to the handler of its kind, once the reload it needs
    // (or one under way for its ledger) is done. `changeApplied`: the event is a ledger change whose
    // reload is done already; it waits for nothing.
    void handle(const SSEBusinessEvent& event, bool changeApplied = false);

    // Merges the event's message (or else its batch): what was merged and left out, or why nothing
    // was taken.
    Expected<ChatEventTaken, ChatEventError> processFamilyMessageNew(const SseResponseMessageNew& message);
    // Marks the ledger read up to the event's message locally: whether the user has the ledger's
    // room, or `missingIds`.
    Expected<bool, ChatEventError> processFamilyMessageRead(const SseResponseMessageNew& message);
    // `changeApplied`: the reload a ledger change of the event asks for is done already.
    void processFamilyStatusText(const SseResponseMessageNew& message, bool changeApplied = false);
    void processStatusMessageUpdate(std::shared_ptr<ChatRoom> room, const ChatResponseSend& send);
    // A message deleted or recalled elsewhere (`kind`: statusMessageDelete or statusRecalled):
    // whether the room's store removed it (the store announces it; the room tells of the withdrawal
    // whether or not the store held it).
    bool processStatusMessageRemoved(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload,
                                     ChatMessageType kind);
    // A change of a ledger the user has reloads its detail (also an invitation taken by someone,
    // who joined it); of one the user does not have, the ledger list (an application was approved),
    // except an invitation to it, which shows the invitations waiting. The ledger's room, if any.
    QCoro::Task<std::shared_ptr<ChatRoom>> processStatusFamilyChanged(qint64 familyId,
                                                                      std::optional<FamilyChangeTypeEnum> type);
    void processFamilyStatistics(const SseResponseMessageNew& message);

    // Whether events wait for a ledger reload.
    bool holdsEvents() const { return !_waiting.isEmpty(); }

    // Sign-out: the reloads it started end, the events waiting for them are dropped.
    void reset();

private:
    // An event waiting for its ledger's reload; `changeApplied` for the ledger change that started it.
    struct Waiting {
        SSEBusinessEvent event;
        bool changeApplied = false;
    };

    // Whether the event waits for a reload of its ledger (one under way, or one it starts now); it
    // is handled again once that reload is done.
    bool _heldBack(const SSEBusinessEvent& event);
    // The members the event names as senders in its ledger that the ledger's detail does not list
    // and that no reload was made for yet.
    QSet<qint64> _newSenders(const SseResponseMessageNew& payload, qint64 familyId, const ChatRoom& room) const;
    // Holds the ledger's events behind `reload`, the first being `first`, and hands them on after it.
    void _waitFor(qint64 familyId, Waiting first, QCoro::Task<std::shared_ptr<ChatRoom>> reload);
    QCoro::Task<void> _handleAfter(qint64 familyId, QCoro::Task<std::shared_ptr<ChatRoom>> reload);

    Uses _uses;
    ChatMerge& _merge;
    std::function<void()> _notify;
    std::function<void(ChatEventError)> _refused;
    // The events of ledgers with a reload under way, by ledger.
    QHash<qint64, std::vector<Waiting>> _waiting;
    // The senders a ledger's detail was reloaded for, by ledger: not sought again.
    QHash<qint64, QSet<qint64>> _sought;
    Lifetime _session;
};
