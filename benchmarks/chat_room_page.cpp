// The chat room screen over a ledger whose list holds 10,000 messages (every third a charge): opening
// it to its first painted frame (the goal is 30 ms at most), and scrolling it from the newest message
// to the oldest one frame at a time, half a screen a frame (the goal is 16 ms at most per frame,
// reported as max_frame_ms; the rows laid out and the pictures kept stay bounded); and sending a
// charge from the room's own input bar to its card laid out and painted at the bottom of the list
// (the goal is 50 ms at most); and a message pushed into the open room, merged and painted: only its
// own row is laid out (reported as rows_laid_out per push).
#include "app/core/controller/chat_controller.h"
#include "tests/support/registry_context.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/room_input_bars.h"
#include "benchmarks/busy_ledger_messages.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kUser = BusyLedgerUser::kUserId;
constexpr qint64 kFamily = 12;
constexpr int kMessages = 10000;

// The signed-in user's rooms with ledger 12 holding 10,000 messages in memory, as after start-up.
struct RoomBenchWorld {
    QTemporaryDir dir;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ScopedService<UserProfileBase> profile{std::make_shared<BusyLedgerUser>()};
    std::shared_ptr<ChatRoomDataManager> roomData = std::make_shared<ChatRoomDataManager>();
    std::shared_ptr<ChatMessageDataManager> messageData = std::make_shared<ChatMessageDataManager>(*roomData);
    std::optional<ScopedService<ChatRoomDataManager>> roomsScope;
    std::optional<ScopedService<ChatMessageDataManager>> messagesScope;
    std::shared_ptr<ChatController> chat;
    std::optional<ScopedService<ChatController>> chatScope;

    RoomBenchWorld() {
        QCoro::waitFor(StorageUtil::initAsync(dir.path()));
        roomsScope.emplace(roomData);
        messagesScope.emplace(messageData);
        {
            auto rooms = QCoro::waitFor(StorageUtil::openAsync(QStringLiteral("room_cache_%1").arg(kUser)));
            QCoro::waitFor(rooms->write(QStringLiteral("familyIdList"), QString::number(kFamily)));
        }
        QCoro::waitFor(roomData->init(kUser));
        QCoro::waitFor(messageData->init(kUser));
        chat = std::make_shared<ChatController>(roomData, messageData);
        chatScope.emplace(chat);
        std::vector<ChatMessageItem> all;
        for (qint64 i = 0; i < kMessages; ++i) {
            all.push_back(busyLedgerMessage(kFamily, 100001 + i));
        }
        chat->findRoom(kFamily)->messages()->updateMulti(all, false);
        chat->findRoom(kFamily)->setCounter(ChatRoomCounter([](ChatRoomCounterBuilder& b) {
            b.maxMsgId() = 100000 + kMessages;
            b.readMsgId() = 100000 + kMessages;
        }));
    }
    ~RoomBenchWorld() {
        chatScope.reset();
        chat.reset();
        messagesScope.reset();
        roomsScope.reset();
        StorageUtil::shutdown();
    }
};

void BM_OpenRoomOf10kMessagesToFirstPaint(benchmark::State& state) {
    RoomBenchWorld world;
    QPixmap frame(480, 800);
    for (auto _ : state) {
        ChatRoomPage page(registryContext().families, kFamily);
        page.resize(480, 800);
        page.show();
        page.render(&frame);
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        if (page.listView()->rowCount() < kMessages) {
            state.SkipWithError("the room did not open with its messages");
        }
        page.closeFamily();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRoomOf10kMessagesToFirstPaint)->Unit(benchmark::kMillisecond);

// The room shown on a 480 x 800 page; its list reports no scrolling (frames only: the older page
// asked for at the oldest end would go to a server).
ChatMessageListView* showRoom(ChatRoomPage& page) {
    page.resize(480, 800);
    page.show();
    QApplication::processEvents();
    ChatMessageListView* list = page.listView();
    list->onScroll = nullptr;
    return list;
}

void BM_ScrollRoomOf10kMessagesToTheOldest(benchmark::State& state) {
    RoomBenchWorld world;
    ChatRoomPage page(registryContext().families, kFamily);
    ChatMessageListView* list = showRoom(page);
    QPixmap frame(list->viewport()->size());
    double worstMs = 0;
    int frames = 0;
    int mostRows = 0;
    for (auto _ : state) {
        list->setPixels(0);
        const double step = list->viewport()->height() / 2.0;
        QElapsedTimer timer;
        while (list->pixels() < list->maxPixels()) {
            timer.start();
            list->setPixels(list->pixels() + step);
            list->viewport()->render(&frame);
            worstMs = std::max(worstMs, timer.nsecsElapsed() / 1e6);
            mostRows = std::max(mostRows, list->laidOutRows());
            ++frames;
        }
    }
    state.counters["max_frame_ms"] = worstMs;
    state.counters["frames"] = frames;
    state.counters["rows_laid_out"] = mostRows;
    state.counters["pictures_kept"] = list->images().count();
    page.closeFamily();
}
BENCHMARK(BM_ScrollRoomOf10kMessagesToTheOldest)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PushedMessageIntoOpenRoomOf10kMessages(benchmark::State& state) {
    RoomBenchWorld world;
    ChatRoomPage page(registryContext().families, kFamily);
    ChatMessageListView* list = showRoom(page);
    QPixmap frame(list->viewport()->size());
    list->viewport()->render(&frame);
    const std::shared_ptr<ChatRoom> room = world.chat->findRoom(kFamily);
    qint64 msgId = 100000 + kMessages;
    qint64 laidOut = 0;
    qint64 pushes = 0;
    for (auto _ : state) {
        const qint64 before = list->layoutsMade();
        // Another member's message, as the event stream hands it to the merge path.
        world.chat->merge().updateMessage(room, {busyLedgerMessage(kFamily, ++msgId)});
        list->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.cacheKey());
        laidOut += list->layoutsMade() - before;
        ++pushes;
    }
    if (list->rowCount() != 1 + kMessages + int(pushes)) {
        state.SkipWithError("the pushed messages did not reach the list");
    }
    state.counters["rows_laid_out"] = double(laidOut) / double(std::max<qint64>(pushes, 1));
    page.closeFamily();
}
BENCHMARK(BM_PushedMessageIntoOpenRoomOf10kMessages)->Unit(benchmark::kMillisecond);

// The ledger as the input bar needs it to send: the user (member 7) and the breakfast category.
void makeRoomSendable(ChatController& chat) {
    const std::shared_ptr<ChatRoom> room = chat.findRoom(kFamily);
    nlohmann::ordered_json member = {{"memId", 7},  {"familyId", kFamily}, {"userId", kUser},
                                     {"name", "安"}, {"status", 1}};
    room->setFamilyDetail(FamilyResponseDetail::fromMap({{"familyId", kFamily},
                                                         {"familyName", "家"},
                                                         {"currency", "CNY"},
                                                         {"addTime", "2024-01-01 00:00:00"},
                                                         {"updateTime", "2024-01-01 00:00:00"},
                                                         {"members", nlohmann::ordered_json::array({member})}}));
    nlohmann::ordered_json breakfast = {{"categoryId", 31}, {"categoryName", "早餐"},
                                        {"categoryKey", "expense_food_breakfast"}, {"type", 2}};
    nlohmann::ordered_json food = {{"categoryId", 30}, {"categoryName", "餐饮"}, {"categoryKey", "expense_food"},
                                   {"type", 2}, {"children", nlohmann::ordered_json::array({breakfast})}};
    nlohmann::ordered_json expense = {{"categoryId", 2}, {"categoryName", "支出"}, {"type", 2},
                                      {"children", nlohmann::ordered_json::array({food})}};
    room->setCategories(ChargeResponseCategoryList::fromMap({{"list", nlohmann::ordered_json::array({expense})}}));
    // The send itself, without the celebration overlay.
    chat.rebuildChargeOption([](ChargeGlobalOptionBuilder& b) { b.noChargeAnimation() = true; });
}

void BM_SendChargeToItsCardInRoomOf10kMessages(benchmark::State& state) {
    RoomBenchWorld world;
    makeRoomSendable(*world.chat);
    // The services this world registered, as start-up hands them to the route table.
    const AppContext services = registryContext();
    ChatRoomPage page(registryContext().families, kFamily);
    page.setInputBarMaker(makeRoomInputBars(services));
    page.openFamily(kFamily, true);
    page.resize(480, 800);
    page.show();
    QApplication::processEvents();
    auto* bar = page.inputBarSlot()->findChild<ChatInputBar*>();
    if (bar == nullptr) {
        state.SkipWithError("the room has no input bar");
        return;
    }
    ChatInputBarController& controller = bar->controller();
    ChatMessageListView* list = page.listView();
    list->onScroll = nullptr;
    QPixmap frame(list->viewport()->size());
    qint64 cents = 100;
    for (auto _ : state) {
        state.PauseTiming();
        // The panel open on breakfast with a new amount, and the last submission's tail over.
        controller.setCharge(ChatMessageChargeItemExtension::create({
            .categoryKey = QStringLiteral("expense_food_breakfast"),
            .chargeKind = ChargeKind::expense,
            .chargeMoney = Money::fromUnits(++cents, 2),
            .chargeUTCTime = QDateTime::currentDateTimeUtc(),
        }));
        while (controller.isSubmitting()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const int rows = list->rowCount();
        state.ResumeTiming();
        // Waited for as a bool: the submission's result has no empty value to wait into.
        const auto submit = [&controller]() -> QCoro::Task<bool> {
            co_return (co_await controller.doSubmitCharge()).has_value();
        };
        if (!QCoro::waitFor(submit())) {
            state.SkipWithError("the charge was refused");
            break;
        }
        while (list->rowCount() <= rows) {
            QApplication::processEvents();
        }
        // The newest card sits just above the list's bottom spacer.
        benchmark::DoNotOptimize(list->rowLayout(1).content);
        list->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["rows"] = list->rowCount();
    page.closeFamily();
}
BENCHMARK(BM_SendChargeToItsCardInRoomOf10kMessages)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
