#pragma once

#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_results.h"
#include "app/core/controller/chat_room_operations.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "common/utils/http/api_response.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/pending_wait.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatCommonData;
class ChatDevice;
class ChatRoom;
enum class SendRefusal;

// The send queue of the chat: posts each message after it is in its room's cache box on disk, so a
// message the queue accepted is never lost. A guid is posted once at a time: queuing a message whose
// send is still in flight only changes it locally; an edit made meanwhile goes out when that send has
// answered. Every change it makes to a room goes through the merge path.
//
// A room's messages reach the server in the room's order, one at a time (the server numbers them as
// they arrive, and every member reads them in that order): a message waits while one before it is
// unsent, and that one goes first.
//
// A send fails in one of two ways. The server may refuse the message for what it holds (an error
// answer): the message is marked failed with the server's words and waits for the user to edit,
// resend or delete it; the messages after it do not wait for it. A new post refused for a member the
// user no longer has in the ledger (left and joined again meanwhile) first goes once more, in its
// place and under its guid, as the user's member of now. Or the server cannot be reached (a
// lost connection, no network): the message is marked failed, and so are the messages of the room
// waiting behind it, unposted. They go out again by themselves once the server answers again, oldest
// first, each once per return of the server. Each failure of a send the user started, and each
// refusal, is told once through `onFailure`.
class ChatSendQueue : public ChatRoomSending {
public:
    // What the queue works with: the merge path, the stores it reads, the server, and the device and
    // shared data that fill a charge's place and weather.
    struct Uses : ChatStoreAccess {
        ChatDevice& device;
        ChatCommonData& common;
    };

    struct Ports {
        std::function<ChargeGlobalOption()> chargeOption;
        // A send failed (see above); the screen of the room tells the user.
        std::function<void(const ChatSendFailure&)> onFailure;
    };

    ChatSendQueue(Uses uses, Ports ports);
    ~ChatSendQueue() override;

    // The user's edit of a charge in the room: sent now (also a charge that never reached the server);
    // `noRoom` for a message of no ledger.
    QCoro::Task<ChatSendResult> queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text,
                                                  ChatMessageItem message);
    // A new message of the user's in its room, or an existing one again (the message menu's resend):
    // shown as sending and posted unless a send of it is in flight (`notPosted`): on disk first, then,
    // in the room's order, to the server as new or as an edit of the stored message. Whether the
    // server took it, or why not.
    QCoro::Task<ChatSendResult> send(std::shared_ptr<ChatRoom> room, ChatMessageItem message) override;
    // Posts the charge of a message that the server stores as an edit and awaits the answer (with
    // the loading overlay when `showLoading`); a message it never stored goes out as a new one. The
    // failure, when the server did not take it, is the caller's to tell.
    QCoro::Task<ChatSendResult> updateChargeToServer(ChatMessageItem message, bool showLoading = false);
    QCoro::Task<ChatMessageItem> fillChargeLocation(ChatMessageItem message);
    QCoro::Task<ChatMessageItem> fillChargeWeather(ChatMessageItem message);

    // Starts sending the ledger's failed messages again, in order (see above), when the network is
    // ready; whether there was one to send.
    bool trySendFailedMessage(std::optional<qint64> familyId);
    // The same for every room of the user.
    void resendFailedMessages();
    int processTimeoutSendingMessages(qint64 familyId);
    // Marks the ledger's cached messages that show as sending but are not in flight as failed.
    void markCutOffSends(qint64 familyId);
    // Guids whose send is in flight.
    const QSet<QString>& sendingGuids() const { return _inFlight; }

    // Sign-out: the sends in flight end and nothing of them is kept.
    void reset();
    // Nothing is posted any more; messages still show as sending.
    void close() { _closed = true; }

    static ChatMessageItem withStatus(const ChatMessageItem& message, ChatSendStatus status);
    // Whether the server stores the message (it has the server's id).
    static bool isStored(const ChatMessageItem& message);

private:
    // Who asked for a send: the user (a failure is told), the queue's own retry (only a refusal is
    // told), or a caller that awaits the answer and tells it itself.
    enum class Origin { user, retry, caller };

    // A post of the user's waiting in its room's outbox: what goes out, and the answer once it went
    // (or could not).
    struct Asked {
        ChatMessageItem message;
        // On disk: it may go out.
        bool ready = false;
        std::shared_ptr<PendingWait> answered;
        std::optional<ChatSendResult> result;
    };
    // The sends of one room, posted one at a time in the room's order.
    // Departure: one send of a room at a time, not each message its own send at once: the server numbers messages
    // as requests arrive, so sends side by side could reach it, and every member read them, out of order.
    struct Outbox {
        // The room the sends are for, found once as its first send was asked for.
        std::shared_ptr<ChatRoom> room;
        QHash<QString, std::shared_ptr<Asked>> asked;
        // Guids of the posts in the order they were asked for (for those not in the room's list).
        QStringList order;
        bool running = false;
        // The failed messages that went out again in this run (each once).
        QSet<QString> retried;
    };
    struct NextSend {
        ChatMessageItem message;
        std::shared_ptr<Asked> asked;  // none: a failed message going out again
    };

    // The user's change of a message, sent like any other (`send`); while a send of it is in flight,
    // it goes out once that send has answered. Nobody waits for it.
    void _sendEdit(const std::shared_ptr<ChatRoom>& room, const ChatMessageItem& message);
    // The server's answer to a new message: the stored message merged into the room, or the failure.
    ChatSendResult _taken(const std::shared_ptr<ChatRoom>& room, const ChatMessageItem& message,
                          const ApiResponse<ChatResponseSend>& response, Origin origin);
    QCoro::Task<ChatSendResult> _updateOnServer(std::shared_ptr<ChatRoom> room, ChatMessageItem message,
                                                bool showLoading, Origin origin);
    std::shared_ptr<Outbox> _outbox(const std::shared_ptr<ChatRoom>& room);
    // Sends the outbox's messages one at a time (a message the server stores as an edit, without the
    // overlay; any other as new, its place and weather filled first) until none may go; nothing when
    // it runs already (that run takes what was added).
    QCoro::Task<void> _runOutbox(std::shared_ptr<Outbox> outbox);
    // The first message of the room to go out: an asked post, or a failed message before it (or, with
    // the network ready, after the last one); none when nothing may go now.
    std::optional<NextSend> _nextToSend(Outbox& outbox) const;
    // The posts still waiting in the outbox fail with `cause`, unposted.
    void _failWaiting(Outbox& outbox, const ChatSendFailure& cause);
    // An edit that came while the send of `guid` was in flight, made ready to go out now.
    std::optional<ChatMessageItem> _takeEditAfterSend(const QString& guid, const ChatRoom& room);
    // The user's post refused for its member, made again under the user's member of the ledger now
    // (its detail fetched again when it still names the refused one); none when there is no other.
    QCoro::Task<std::optional<ChatMessageItem>> _underMemberOfNow(std::shared_ptr<ChatRoom> room,
                                                                  ChatMessageItem message);
    // Marks the message failed (refused when the server said no to it) and tells it.
    ChatSendFailure _fail(const std::shared_ptr<ChatRoom>& room, const ChatMessageItem& message,
                          const ApiResponseBase& response, Origin origin);
    // The ledger does not take the user's messages: told, and the send's failure.
    ChatSendResult _refuseSend(const ChatRoom& room, SendRefusal refusal, const QString& guid);

    Uses _uses;
    ChatMerge& _merge;
    Ports _ports;
    bool _closed = false;
    QSet<QString> _inFlight;
    // Edits of a message whose send was in flight, sent when that send has answered.
    QHash<QString, ChatMessageItem> _editsAfterSend;
    QHash<qint64, std::shared_ptr<Outbox>> _outboxes;
    // The signed-in session's sends; sign-out ends them.
    Lifetime _session;
};
