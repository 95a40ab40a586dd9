#pragma once

#include "app/core/controller/sse_business_dispatch.h"
#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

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

    // A business event of the stream: handed to the handler of its kind.
    void handle(const SSEBusinessEvent& event);

    // Merges the event's message (or else its batch): what was merged and left out, or why nothing
    // was taken.
    Expected<ChatEventTaken, ChatEventError> processFamilyMessageNew(const SseResponseMessageNew& message);
    // Marks the ledger read up to the event's message locally: whether the user has the ledger's
    // room, or `missingIds`.
    Expected<bool, ChatEventError> processFamilyMessageRead(const SseResponseMessageNew& message);
    void processFamilyStatusText(const SseResponseMessageNew& message);
    void processStatusMessageUpdate(qint64 familyId, std::shared_ptr<ChatRoom> room, const ChatResponseSend& send);
    // Whether a message was removed (the room's message store announces it).
    bool processStatusMessageDelete(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);
    bool processStatusMessageRecalled(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);
    QCoro::Task<std::shared_ptr<ChatRoom>> processStatusFamilyChanged(qint64 familyId,
                                                                      std::optional<FamilyChangeTypeEnum> type);
    void processStatusCategoryChanged(qint64 familyId);
    void processFamilyStatistics(const SseResponseMessageNew& message);

    // Sign-out: the reloads it started end.
    void reset() { _session.renew(); }

private:
    bool _removeByStatus(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);

    Uses _uses;
    ChatMerge& _merge;
    std::function<void()> _notify;
    std::function<void(ChatEventError)> _refused;
    Lifetime _session;
};
