// Opening a ledger's room whose message cache holds 10,000 messages, as a new run does it: the
// storage layer opened on the data folder, the user's rooms read, the room's cache loaded and merged
// into its list, the unread marker placed and the room controller entered with its first page.
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/chat_sync.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/model/chat/chat_message_list.h"
#include "benchmarks/busy_ledger_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace {

constexpr qint64 kUser = BusyLedgerUser::kUserId;
constexpr qint64 kFamily = 12;
constexpr int kCached = 10000;

void BM_OpenRoomWith10kCachedMessages(benchmark::State& state) {
    QTemporaryDir dir;
    // waitFor runs an event loop until the task is done, so the steps stay in order without this
    // function being a coroutine.
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    {
        std::vector<ChatMessageItem> all;
        for (qint64 i = 0; i < kCached; ++i) {
            all.push_back(busyLedgerMessage(kFamily, 100001 + i));
        }
        const ImmutableList<ChatMessageItem> list(std::move(all));
        // The name comes from the list class's own function, for the same user and ledger as the
        // room opened below.
        auto box = QCoro::waitFor(StorageUtil::openAsync(ChatMessageList::cacheBoxName(kUser, kFamily)));
        QCoro::waitFor(box->write(QStringLiteral("data"), ChatMessageCacheList([&](auto& b) { b.list() = list; })));
        auto rooms = QCoro::waitFor(StorageUtil::openAsync(QStringLiteral("room_cache_%1").arg(kUser)));
        // The stored room list has to name this ledger: the timed part looks the room up by this
        // id and uses the result directly.
        QCoro::waitFor(rooms->write(QStringLiteral("familyIdList"), QString::number(kFamily)));
        // The loop reads the data back after a shutdown, so it must be in the file by now. If the
        // flush fails, the benchmark ends here with an error instead of timing a room without its
        // cache.
        if (!QCoro::waitFor(StorageUtil::flushAll())) {
            state.SkipWithError("the cached messages did not reach the file");
            return;
        }
    }
    // Closes the storage so that the first iteration opens it from the same state as the later
    // ones, which each end with a shutdown.
    StorageUtil::shutdown();
    ScopedService<UserProfileBase> profile(std::make_shared<BusyLedgerUser>());

    for (auto _ : state) {
        state.PauseTiming();
        {
            // New managers for each iteration, so no room or message stays in memory from the one
            // before. The message manager is built on a reference to the room manager, which must
            // therefore be made first and is released last.
            auto roomData = std::make_shared<ChatRoomDataManager>();
            auto messageData = std::make_shared<ChatMessageDataManager>(*roomData);
            ScopedService<ChatRoomDataManager> roomsScope(roomData);
            ScopedService<ChatMessageDataManager> messagesScope(messageData);
            state.ResumeTiming();

            QCoro::waitFor(StorageUtil::initAsync(dir.path()));
            QCoro::waitFor(roomData->init(kUser));
            QCoro::waitFor(messageData->init(kUser));
            ChatController chat(roomData, messageData);
            QCoro::waitFor(chat.sync().loadCachedRoomsMessages());
            const std::shared_ptr<ChatRoom> room = chat.roomData().find(kFamily);
            auto controller = chat.getChatRoomController(kFamily, true, room);
            // The data manager enters the room before the controller does; the reopening benchmark
            // keeps the same order.
            messageData->enterRoom(*room);
            controller->enter(nullptr);
            const std::shared_ptr<ChatMessageList>& list = room->messages();
            benchmark::DoNotOptimize(list->length());

            state.PauseTiming();
            // Checked with the timer stopped. Only a list shorter than the cache is an error.
            if (list->length() < kCached) {
                state.SkipWithError("the room did not open with its whole cache");
            }
            StorageUtil::shutdown();
        }  // the room and its 10,000 messages are freed outside the measurement
        // The timer has to run again before the next pass, which begins by pausing it.
        state.ResumeTiming();
    }
    // Counted in messages: an opening that takes 20 ms shows as 500,000 items a second.
    state.SetItemsProcessed(state.iterations() * kCached);
}
BENCHMARK(BM_OpenRoomWith10kCachedMessages)->Unit(benchmark::kMillisecond);

// The same room opened again in the same run: its list is in memory, so this is the controller's
// own share (the unread marker placed anew, the room controller entered).
void BM_ReopenRoomWith10kMessagesInMemory(benchmark::State& state) {
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    ScopedService<UserProfileBase> profile(std::make_shared<BusyLedgerUser>());
    auto roomData = std::make_shared<ChatRoomDataManager>();
    auto messageData = std::make_shared<ChatMessageDataManager>(*roomData);
    ScopedService<ChatRoomDataManager> roomsScope(roomData);
    ScopedService<ChatMessageDataManager> messagesScope(messageData);
    {
        auto rooms = QCoro::waitFor(StorageUtil::openAsync(QStringLiteral("room_cache_%1").arg(kUser)));
        // Only the room list is stored here; the messages go straight into the room's list below,
        // without a cache record.
        QCoro::waitFor(rooms->write(QStringLiteral("familyIdList"), QString::number(kFamily)));
    }
    QCoro::waitFor(roomData->init(kUser));
    QCoro::waitFor(messageData->init(kUser));
    ChatController chat(roomData, messageData);
    const std::shared_ptr<ChatRoom> room = chat.roomData().find(kFamily);
    std::vector<ChatMessageItem> all;
    for (qint64 i = 0; i < kCached; ++i) {
        all.push_back(busyLedgerMessage(kFamily, 100001 + i));
    }
    room->messages()->updateMulti(all, false);
    room->setCounter(ChatRoomCounter([](ChatRoomCounterBuilder& b) {
        // The ids run from 100,001 to 110,000, so the highest is the last message's. Read up to
        // 109,980, the room has 20 unread messages, 109,981 to 110,000, for the marker to be
        // placed at.
        b.maxMsgId() = 100000 + kCached;
        b.readMsgId() = 100000 + kCached - 20;
    }));
    // Made once, outside the timing, whereas the benchmark above makes a controller in each timed
    // opening.
    auto controller = chat.getChatRoomController(kFamily, true, room);
    for (auto _ : state) {
        messageData->enterRoom(*room);
        controller->enter(nullptr);
        benchmark::DoNotOptimize(controller->unreadIndex());
        // Pairs with enter, so that each iteration enters a room that has been left. Leaving is
        // part of the measured time.
        controller->leave();
    }
    state.SetItemsProcessed(state.iterations() * kCached);
    // Runs while the controller and the managers still exist, as they are freed on return. The
    // temporary folder was declared first, so it is removed after them.
    StorageUtil::shutdown();
}
BENCHMARK(BM_ReopenRoomWith10kMessagesInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
