#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/controller/chat_room_operations.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/controller/message_posting.h"
#include "app/core/controller/message_scroller.h"
#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ChatMessageList;
class ChatRoom;

// The companion of one ledger's chat room while the user has it: the room's message store, the
// list's scroller while the room is open, the position of the unread marker, scrolling, and the
// room's actions. Made by ChatController::getChatRoomController and owned by its room; it refers
// back to the room without owning it (whoever holds the controller holds the room through the link
// the chat controller hands out, so the room is there for the controller's whole life).
//
// The room (ChatRoom) and its message store (ChatMessageList) announce their own changes; the
// controller adds a send of the room that failed (for the room's screen) and the messages it
// deleted or recalled. Screens change the room through the controller's operations.
// Departure: each change told by the rows it touched, not by "update", "notify" and "list" hints: a rebuild of
// the room's views on each would reload the pages the user has scrolled to.
class ChatRoomController : public QObject, public MessagePosting {
    Q_OBJECT
public:
    static constexpr int kScrollDurationMs = 100;
    // More unread messages than this offer the jump to the first unread one.
    static constexpr int kShowScrollToUnreadAbove = 10;

    // `room` outlives the controller (see above); the controller keeps no hold on it.
    ChatRoomController(ChatRoomOperations operations, const std::shared_ptr<ChatRoom>& room);
    ~ChatRoomController() override;

    std::shared_ptr<ChatRoom> room() const { return _roomLink.lock(); }
    qint64 familyId() const { return _familyId; }
    // The user's member in the ledger, taken when first asked after the ledger's detail last
    // changed; none when the ledger does not list the user (or its detail is not known yet).
    const std::optional<FamilyResponseMember>& myMember();
    // The ledger was joined again, or its detail changed: the member is taken anew at the next ask.
    void forgetMember();
    std::optional<ChatMember> me();
    QList<ChatMember> chatMembers() const;

    // The room's message store (the room's own), for the controller's life.
    const std::shared_ptr<ChatMessageList>& messages() const;

    // ---- open and closed ----
    // The room is on screen: the message store (with its unread marker placed) shows through
    // `scroller`.
    void enter(std::shared_ptr<MessageScroller> scroller);
    void leave();
    bool isOpen() const { return _open; }
    const std::shared_ptr<MessageScroller>& scroller() const { return _scroller; }
    const std::optional<QString>& unreadGuid() const { return _unreadGuid; }
    qsizetype unreadIndex() const { return _unreadIndex; }
    // True while an older page loads.
    Rx<bool> loading{false};

    // Loads the page of older messages: the rooms updated, 0 when none came; `requestFailed`, or
    // `busy` while one is loading. With `showLoaded` the list then shows the newest of them (the user
    // scrolled to the oldest end for them); without, it stays where it is.
    QCoro::Task<ChatLoadResult> loadPrePage(bool showLoaded = true);
    // Loads the messages after the newest the room holds (after the ledger's zone changed).
    QCoro::Task<ChatLoadResult> loadNewestPage();

    // ---- scrolling ----
    void scrollToIndex(int index);
    void scrollToBottom(bool jumpTo = false);
    bool showScrollToUnread() const;
    void scrollToUnread();

    // ---- the room's actions ----
    // What the room's actions go through (the message menu's resend sends through `sending`).
    const ChatRoomOperations& operations() const { return _operations; }
    // The user's new message in the room, a charge with `chargeItem` and a text without: queued, or
    // why the user may not post in the room (`detailNotLoaded`, `notMember`; `sendFailed` tells it
    // to the room's screen as well). The room's input bar posts through it.
    QCoro::Task<ChatSendResult> doSendMessage(std::optional<ChatMessageChargeItem> chargeItem, QString text) override;
    std::optional<ChatMessageChargeItem> textToCharge(const std::optional<QString>& text, bool checkFormat = true);
    QCoro::Task<MessageChangeResult> doDelete(std::vector<ChatMessageItem> messages);
    QCoro::Task<MessageChangeResult> doRecall(ChatMessageItem message);

    // The room's settings and saved state change on the room itself (`room()`).

    // Called by the chat controller: a send of this room did not reach the server.
    void reportSendFailure(const ChatSendFailure& failure);

Q_SIGNALS:
    // A send of this room failed, told once (see ChatSendQueue); the room's screen shows it.
    void sendFailed(const ChatSendFailure& failure);
    // These messages were deleted or recalled: the server took it (also for those the room's message
    // store does not hold: a charge of another month, listed by the statistics), or the store alone
    // removed them (never sent). Not told when nothing was withdrawn anywhere.
    void messagesWithdrawn(const ChatMessages& messages);

private:
    ChatRoomOperations _operations;
    // The room, there for the controller's life; the link only answers `room()`.
    ChatRoom& _room;
    std::weak_ptr<ChatRoom> _roomLink;
    qint64 _familyId;
    bool _memberTaken = false;
    std::optional<FamilyResponseMember> _myMember;
    std::shared_ptr<MessageScroller> _scroller;
    bool _open = false;
    std::optional<QString> _unreadGuid;
    qsizetype _unreadIndex = -1;
    bool _busy = false;
    Lifetime _life;
};
