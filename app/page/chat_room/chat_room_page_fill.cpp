// ChatRoomPage: a list shorter than its window loads the older pages by itself.

#include "app/page/chat_room/chat_room_page.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/room/chat_room.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

#include <QMetaObject>

#include <utility>

void ChatRoomPage::_queueFillWindow() {
    if (std::exchange(_fillQueued, true)) {
        return;
    }
    // After the list laid out the rows that came.
    QMetaObject::invokeMethod(this, _life.bind([this] {
        _fillQueued = false;
        _fillWindow();
    }), Qt::QueuedConnection);
}

void ChatRoomPage::_fillWindow() {
    if (!_roomController || !isVisible() || _roomController->loading.value() || _list->maxPixels() > 0) {
        return;
    }
    const std::shared_ptr<ChatRoom> room = _roomController->room();
    // Without a stretch the room's newest page comes first (the opening loads it); it says where
    // the pages before it begin.
    if (!room || room->reachedFirstPage || !room->messages()->olderFrom()) {
        return;
    }
    startGuarded(_loadToFillWindow(_roomController), QStringLiteral("chatroom fill"));
}

QCoro::Task<void> ChatRoomPage::_loadToFillWindow(std::shared_ptr<ChatRoomController> controller) {
    const LifeToken life = _life.token();
    // The list stays where it is: the user did not scroll for these.
    const ChatLoadResult loaded = co_await life.guard(controller->loadPrePage(false));
    // Nobody asked for this page: a failure is logged, and the next change of the list tries again.
    logFailure(loaded, QStringLiteral("loading older messages to fill the room"));
    if (loaded && *loaded > 0 && _roomController == controller) {
        _queueFillWindow();
    }
}
