#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/controller/message_scroller.h"
#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ChatController;
class ChatMessageList;

// What a room event says changed; the argument (empty when there is none) is given per kind.
enum class RoomEventKind {
    update,      // after a notifying merge, a read mark or a time-out of sending messages
    notify,      // every merge into the open ledger; the guid of the last message merged
    list,        // a message-list reply brought messages or statistics for the room
    removed,     // messages removed: their number, or the guid (else msgId) of one deleted elsewhere
    recall,      // a message recalled: its guid (else msgId)
    statistics,  // new totals; the ledger id
};

struct RoomEvent {
    RoomEventKind kind = RoomEventKind::update;
    QString argument;

    friend bool operator==(const RoomEvent&, const RoomEvent&) = default;
};
class ChatRoom;

// The companion of one ledger's chat room while the user has it: the room's message list and the
// list's scroller while the room is open, the events that tell the screens what changed, the
// position of the unread marker, scrolling, and the room's actions forwarded to the chat controller.
// Made by ChatController::getChatRoomController and kept until sign-out.
//
// Room events reach the listeners of `roomEvent` after the emitting code returned, in emitting order.
class ChatRoomController : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollDurationMs = 100;
    // More unread messages than this offer the jump to the first unread one.
    static constexpr int kShowScrollToUnreadAbove = 10;

    ChatRoomController(ChatController& chat, std::shared_ptr<ChatRoom> room);
    ~ChatRoomController() override;

    const std::shared_ptr<ChatRoom>& room() const { return _room; }
    qint64 familyId() const { return _familyId; }
    // The user's member in the ledger, taken when first asked; none when the ledger does not list
    // the user (or its detail is not known yet).
    const std::optional<FamilyResponseMember>& myMember();
    std::optional<ChatMember> me();
    QList<ChatMember> chatMembers() const;

    // ---- events ----
    void doUpdate(RoomEventKind kind, const QString& argument = {});
    OperationEnum notifyAndScroll(OperationEnum result, const QString& guid);

    // ---- open and closed ----
    void enter(std::shared_ptr<MessageScroller> scroller, std::shared_ptr<ChatMessageList> list);
    void leave();
    bool isOpen() const { return _list != nullptr; }
    const std::shared_ptr<ChatMessageList>& messageList() const { return _list; }
    const std::shared_ptr<MessageScroller>& scroller() const { return _scroller; }
    const std::optional<QString>& unreadGuid() const { return _unreadGuid; }
    qsizetype unreadIndex() const { return _unreadIndex; }
    // True while an older page loads.
    Rx<bool> loading{false};

    // Loads the page of older messages: the rooms updated, 0 when none came; `requestFailed`, or
    // `busy` while one is loading.
    QCoro::Task<ChatLoadResult> loadPrePage();

    // ---- scrolling ----
    void scrollToIndex(int index);
    void scrollToBottom(bool jumpTo = false);
    bool showScrollToUnread() const;
    void scrollToUnread();

    // ---- the room's actions ----
    // Sends an existing message again (the message menu's resend).
    void doSend(const ChatMessageItem& message);
    // Refused when the ledger refuses the user's messages (ChatController::sendErrorText).
    QCoro::Task<ChatSendResult> doSendCharge(ChatMessageChargeItem chargeItem, QString text);
    QCoro::Task<ChatSendResult> doSendText(QString text);
    std::optional<ChatMessageChargeItem> textToCharge(const std::optional<QString>& text, bool checkFormat = true);
    QCoro::Task<MessageChangeResult> doDelete(std::vector<ChatMessageItem> messages);
    QCoro::Task<MessageChangeResult> doRecall(ChatMessageItem message);

Q_SIGNALS:
    void roomEvent(const RoomEvent& event);

private:
    ChatController& _chat;
    std::shared_ptr<ChatRoom> _room;
    qint64 _familyId;
    bool _memberTaken = false;
    std::optional<FamilyResponseMember> _myMember;
    std::shared_ptr<MessageScroller> _scroller;
    std::shared_ptr<ChatMessageList> _list;
    std::optional<QString> _unreadGuid;
    qsizetype _unreadIndex = -1;
    bool _busy = false;
    Lifetime _life;
};
