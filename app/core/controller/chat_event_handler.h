#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatController;
class ChatRoom;
enum class RoomEventKind;


// The events the server pushes on the stream, by name, turned into the chat controller's merge
// calls: new messages, read marks, status messages (edits, deletes, recalls, ledger and category
// changes) and the ledger's totals. A payload the client cannot trust changes nothing.
class ChatEventHandler {
public:
    explicit ChatEventHandler(ChatController& chat);

    // The stream's business events by name and data: handed to the handler of their kind. An
    // unknown name, data that is not a JSON object or does not read as the payload is dropped.
    void _onSSEEvent(const QString& event, const QString& data);

    // Merges the event's message (or else its batch): the number merged, or why nothing was taken.
    // A refusal the user is told of (no payload; a ledger or member not known, also for messages
    // left out of a batch, once per event) is announced with ChatController::pushedEventRefused.
    Expected<int, ChatEventError> processFamilyMessageNew(const SseResponseMessageNew& message);
    // What the user is told of a refused pushed event; empty when nothing.
    static QString refusalText(ChatEventError error);
    // Marks the ledger read up to the event's message locally: whether the user has the ledger's
    // room, or `missingIds`.
    Expected<bool, ChatEventError> processFamilyMessageRead(const SseResponseMessageNew& message);
    void processFamilyStatusText(const SseResponseMessageNew& message);
    void processStatusMessageUpdate(qint64 familyId, std::shared_ptr<ChatRoom> room, const ChatResponseSend& send);
    // Whether a message was removed; the room's controller (when it has one) hears `removed` or
    // `recall` with the guid, else the message number.
    bool processStatusMessageDelete(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);
    bool processStatusMessageRecalled(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);
    QCoro::Task<std::shared_ptr<ChatRoom>> processStatusFamilyChanged(qint64 familyId,
                                                                      std::optional<FamilyChangeTypeEnum> type);
    void processStatusCategoryChanged(qint64 familyId);
    void processFamilyStatistics(const SseResponseMessageNew& message);

    // Sign-out: the reloads it started end.
    void reset() { _session.renew(); }

private:
    bool _removeByStatus(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload,
                         RoomEventKind roomEvent);

    ChatController& _chat;
    Lifetime _session;
};
