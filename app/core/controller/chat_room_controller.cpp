#include "app/core/controller/chat_room_controller.h"

#include "app/core/controller/chat_charge_parser.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_room_operations.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_message_list.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/clock.h"

#include <QMetaObject>

#include <algorithm>

ChatRoomController::ChatRoomController(ChatRoomOperations operations, const std::shared_ptr<ChatRoom>& room)
    : _operations(operations),
      _room(*room),
      _roomLink(room),
      _familyId(room->familyId()) {
    // A new detail may list the user under another member (left and joined again) or another name:
    // the member is taken anew at the next ask, so sends never go out under a member the server
    // no longer takes.
    connect(room.get(), &ChatRoom::detailChanged, this, &ChatRoomController::forgetMember);
}

ChatRoomController::~ChatRoomController() = default;

const std::shared_ptr<ChatMessageList>& ChatRoomController::messages() const {
    return _room.messages();
}

const std::optional<FamilyResponseMember>& ChatRoomController::myMember() {
    if (!_memberTaken) {
        _myMember = _room.me();
        // Taken for the controller's life only once the ledger knows the user.
        _memberTaken = _myMember.has_value();
    }
    return _myMember;
}

void ChatRoomController::forgetMember() {
    _memberTaken = false;
    _myMember.reset();
}

std::optional<ChatMember> ChatRoomController::me() {
    const auto& member = myMember();
    if (!member) {
        return std::nullopt;
    }
    return FamilyResponseMemberToChatMemember::toChatMemeber(*member);
}

QList<ChatMember> ChatRoomController::chatMembers() const {
    return _room.chatMembers();
}

void ChatRoomController::enter(std::shared_ptr<MessageScroller> scroller) {
    _scroller = std::move(scroller);
    _open = true;
    // Nobody waits for the categories: what failed is told over the home screen.
    ChatLedgers& ledgers = _operations.ledgers;
    startGuarded(ledgers.announcedFailure(_life.guard(ledgers.refreshFamilyCategories(_familyId, 60))),
                 QStringLiteral("refreshFamilyCategories"));
    _unreadIndex = -1;
    _unreadGuid.reset();
    for (qsizetype i = 0; i < _room.messages()->length(); ++i) {
        const ChatMessageItem& message = (*_room.messages())[i];
        if (message.messageType() == ChatMessageType::statusUnread) {
            _unreadIndex = i;
            _unreadGuid = message.guid();
            break;
        }
    }
}

void ChatRoomController::leave() {
    _open = false;
    _scroller.reset();
}

QCoro::Task<ChatLoadResult> ChatRoomController::loadPrePage(bool showLoaded) {
    if (_busy) {
        co_return ChatLoadResult::failure(ChatLoadError::busy);
    }
    const LifeToken life = _life.token();
    loading.set(true);
    _busy = true;
    const qsizetype length = _open ? _room.messages()->length() : 0;
    std::optional<ChatLoadResult> result;
    try {
        result.emplace(co_await _operations.paging.loadRoomPrePage(room()));
    } catch (...) {
        if (life) {
            loading.set(false);
            _busy = false;
        }
        throw;
    }
    life.check();
    if (showLoaded && *result && **result > 0) {
        Clock::singleShot(1, this, [this, length] { scrollToIndex(int(length + 1)); });
    }
    loading.set(false);
    _busy = false;
    co_return *std::move(result);
}

QCoro::Task<ChatLoadResult> ChatRoomController::loadNewestPage() {
    // The room shows it loading, unless an older page's load shows that already.
    const LifeToken life = _life.token();
    const bool shows = !loading.value();
    if (shows) {
        loading.set(true);
    }
    const ChatLoadResult result = co_await life.guard(_operations.paging.loadRoomNextPage(room()));
    if (shows) {
        loading.set(false);
    }
    co_return result;
}

void ChatRoomController::scrollToIndex(int index) {
    if (!_scroller || !_scroller->hasClients() || !_open || _room.messages()->isEmpty()) {
        return;
    }
    const int n = int(_room.messages()->length());
    const int i = ((index % n) + n) % n;
    Log::d(QStringLiteral("scroll: scrollToIndex=%1").arg(i));
    if (i == 0) {
        _scroller->animateToOffset(0, kScrollDurationMs);
    } else if (i == n - 1) {
        _scroller->animateToMaxExtent(kScrollDurationMs);
    } else {
        _scroller->scrollToIndex(i, kScrollDurationMs);
    }
}

void ChatRoomController::scrollToBottom(bool jumpTo) {
    if (!_scroller || !_scroller->hasClients()) {
        return;
    }
    Log::d(QStringLiteral("scroll: scrollToBottom"));
    if (jumpTo) {
        _scroller->jumpToOffset(0);
    } else {
        _scroller->animateToOffset(0, kScrollDurationMs);
    }
}

bool ChatRoomController::showScrollToUnread() const {
    return _room.newMsgCount() > kShowScrollToUnreadAbove;
}

void ChatRoomController::scrollToUnread() {
    if (!_unreadGuid || !_open) {
        return;
    }
    const qsizetype position = _room.messages()->indexOfGuid(*_unreadGuid);
    if (position < 0) {
        return;
    }
    const qsizetype n = _room.messages()->length();
    scrollToIndex(int(position == 0 ? n - 1 : n - position));
}

QCoro::Task<ChatSendResult> ChatRoomController::doSendMessage(std::optional<ChatMessageChargeItem> chargeItem,
                                                              QString text) {
    auto message = _room.newOwnMessage(std::move(text), std::move(chargeItem));
    if (!message) {
        // Only a member of the ledger may post in it; the room's screen tells the user why not.
        ChatSendFailure failure = refusedSend(message.error(), _familyId, QString());
        Q_EMIT sendFailed(failure);
        co_return ChatSendResult::failure(std::move(failure));
    }
    startSend(_operations.sending.send(room(), std::move(*message)));
    co_return Done{};
}

std::optional<ChatMessageChargeItem> ChatRoomController::textToCharge(const std::optional<QString>& text,
                                                                      bool checkFormat) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    TextToChargeInputs inputs;
    inputs.categories = _room.categories();
    inputs.members = chatMembers();
    inputs.today = Clock::instance().now().date();
    inputs.projects = _room.projects();
    inputs.shops = _room.shops();
    return _operations.parser.parseCharge(*text, checkFormat, inputs);
}

QCoro::Task<MessageChangeResult> ChatRoomController::doDelete(std::vector<ChatMessageItem> messages) {
    const LifeToken life = _life.token();
    const MessageChangeResult result = co_await _operations.withdrawing.doDelete(messages, room());
    // Told also when the room's store held none of them but the server deleted them (a charge of
    // another month, listed by the statistics); not when nothing was deleted anywhere.
    const bool serverTook = std::any_of(messages.begin(), messages.end(), ChatSendQueue::isStored);
    if (life && result && (*result > 0 || serverTook)) {
        Q_EMIT messagesWithdrawn(messages);
    }
    co_return result;
}

QCoro::Task<MessageChangeResult> ChatRoomController::doRecall(ChatMessageItem message) {
    const LifeToken life = _life.token();
    const MessageChangeResult result = co_await _operations.withdrawing.doRecall(message, room());
    // Only a message the server holds is recalled: it took the recall, also of one the room's store
    // does not hold.
    if (life && result) {
        Q_EMIT messagesWithdrawn({message});
    }
    co_return result;
}

void ChatRoomController::reportSendFailure(const ChatSendFailure& failure) {
    Q_EMIT sendFailed(failure);
}
