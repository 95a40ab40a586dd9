// An open ledger as the window changes shape: beside the home list in the two-pane layout, as the
// room's page (with its back arrow) above home in the phone layout, and back; with the pages opened
// from the room kept above it, and what was typed kept.

#include "tests/app/page/chat_room/chat_room_page_fixture.h"

#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/page/home/home_state.h"
#include "app/page/home/my_home_page.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/tab_home_page.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/key_place.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/keyboard_user.h"

using namespace chat_room_page_test;

namespace {

// What home reads of the chat controller: its listed rooms and its open ledger.
class LayoutHomeState : public EmptyHomeState {
public:
    explicit LayoutHomeState(ChatController& chat) : _chat(chat) {}
    HomeLedgerList ledgers() const override { return _chat.roomData().listed(); }
    qint64 activeFamilyId() const override { return _chat.activeFamilyId().value_or(0); }
    void setActiveFamilyId(qint64 familyId) override { _chat.roomData().setActiveFamilyId(familyId); }

private:
    ChatController& _chat;
};

// Home, the room as its route opens it, and a page opened from the room.
class LayoutRoutes : public RouteMapBase {
public:
    LayoutRoutes()
        : RouteMapBase({{QStringLiteral("/home"), [](QWidget* parent) { return new QWidget(parent); }},
                        {QStringLiteral("/chatroom"),
                         [](QWidget* parent) { return new ChatRoomPage(registryContext(), parent); }},
                        {QStringLiteral("/chatroom/settings"), [](QWidget* parent) { return new QWidget(parent); }}},
                       RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                  QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}) {
        registerInstance(this);
    }
};

struct RoomLayoutTest : ChatRoomPageTest {
    void SetUp() override {
        ChatRoomPageTest::SetUp();
        SharedPreferenceUtils::close();
        runTask(SharedPreferenceUtils::init());
        runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("isLogined"), true}}));
    }
    void TearDown() override {
        SharedPreferenceUtils::close();
        ChatRoomPageTest::TearDown();
    }

    // The routes on the stack, bottom first, without their queries.
    static QStringList layoutRoutes(const PageStack& stack) {
        QStringList names;
        for (const PageRoute* route : stack.routes()) {
            names << route->path();
        }
        return names;
    }
    static ChatRoomPage* roomOnTop(const PageStack& stack) {
        return stack.top() != nullptr ? dynamic_cast<ChatRoomPage*>(stack.top()->widget()) : nullptr;
    }
    static void reshape(StackWindow& window, QSize size) {
        window.window().resize(size);
        window.stack()->resize(size);
        flushEvents();
    }
    static std::optional<QString> savedText(const RecordingInputBar& bar) {
        return bar.saved ? bar.saved->inputText() : std::nullopt;
    }

    LayoutRoutes routeTable;
    ScopedService<ChatRoomInputBars> inputBars{std::make_shared<ChatRoomInputBars>(barMaker())};
};

TEST_F(RoomLayoutTest, AnOpenLedgerFollowsTheWindowAcrossTheLayouts) {
    LayoutHomeState state(*client->chat);
    StackWindow window(QSize(1280, 720), [&] { return new MyHomePage(registryContext(), state); });
    PageStack& stack = *window.stack();
    auto* home = window.shown<MyHomePage>();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->homeLayout().twoPanes);

    // Wide: the ledger opens beside the list, without a back arrow; something is typed in it.
    home->tabHome()->onChatRoomTapped(world.home);
    flushEvents();
    auto* pane = dynamic_cast<ChatRoomPage*>(home->rightPane()->content());
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->appBar()->leadingShown());
    bars.back()->state = roomInputState(ChatInputBarKind::idle, QStringLiteral("taxi 35"));

    // Narrow: the room is the page above home, with its back arrow and what was typed.
    reshape(window, QSize(420, 800));
    EXPECT_FALSE(home->homeLayout().twoPanes);
    EXPECT_EQ(home->rightPane()->content(), nullptr);
    EXPECT_EQ(layoutRoutes(stack), (QStringList{QStringLiteral("/home"), QStringLiteral("/chatroom")}));
    ChatRoomPage* room = roomOnTop(stack);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->familyId(), world.home);
    EXPECT_EQ(client->chat->activeFamilyId(), world.home);
    ASSERT_TRUE(room->appBar()->leadingShown());
    EXPECT_TRUE(room->appBar()->leadingView()->isVisible());
    EXPECT_EQ(savedText(*bars.back()), QStringLiteral("taxi 35"));

    // Wide again with a page opened from the room above it: that page stays on top, the room goes
    // beside the list, and going back from the page comes to home with the room open there.
    startGuarded(routeTable.toNamed(QStringLiteral("/chatroom/settings")), QStringLiteral("settings"));
    flushEvents();
    bars.back()->state = roomInputState(ChatInputBarKind::idle, QStringLiteral("taxi 36"));
    reshape(window, QSize(1280, 720));
    EXPECT_EQ(layoutRoutes(stack), (QStringList{QStringLiteral("/home"), QStringLiteral("/chatroom/settings")}));
    EXPECT_EQ(client->chat->activeFamilyId(), world.home);
    stack.pop();
    flushEvents();
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(home->homeLayout().twoPanes);
    pane = dynamic_cast<ChatRoomPage*>(home->rightPane()->content());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->familyId(), world.home);
    EXPECT_FALSE(pane->appBar()->leadingShown());
    EXPECT_EQ(savedText(*bars.back()), QStringLiteral("taxi 36"));

    // Narrow with a page opened from the room beside the list: the room comes in under that page.
    startGuarded(routeTable.toNamed(QStringLiteral("/chatroom/settings")), QStringLiteral("settings"));
    flushEvents();
    reshape(window, QSize(420, 800));
    EXPECT_EQ(layoutRoutes(stack), (QStringList{QStringLiteral("/home"), QStringLiteral("/chatroom"),
                                                QStringLiteral("/chatroom/settings")}));
    stack.pop();
    flushEvents();
    room = roomOnTop(stack);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->familyId(), world.home);
    ASSERT_TRUE(room->appBar()->leadingShown());
    ASSERT_TRUE(room->appBar()->leadingView()->isVisible());

    // Its back arrow leaves it: home shows the list alone and no ledger stays open.
    QTest::mouseClick(room->appBar()->leadingView(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(layoutRoutes(stack), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(client->chat->activeFamilyId(), std::nullopt);

    // Without an open ledger a change of shape opens none, either way.
    reshape(window, QSize(1280, 720));
    EXPECT_EQ(home->rightPane()->content(), nullptr);
    reshape(window, QSize(420, 800));
    EXPECT_EQ(layoutRoutes(stack), QStringList{QStringLiteral("/home")});
}

TEST_F(RoomLayoutTest, ARoomOpenedNarrowShowsItsBackArrowAtOnce) {
    LayoutHomeState state(*client->chat);
    StackWindow window(QSize(420, 800), [&] { return new MyHomePage(registryContext(), state); });
    auto* home = window.shown<MyHomePage>();
    ASSERT_NE(home, nullptr);
    home->tabHome()->onChatRoomTapped(world.home);
    flushEvents();
    ChatRoomPage* room = roomOnTop(*window.stack());
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->appBar()->leadingShown());
    EXPECT_TRUE(room->appBar()->leadingView()->isVisible());
    // The title stays centred on the bar beside the arrow.
    const QWidget* title = room->appBar()->titleView();
    EXPECT_GE(title->x(), AppBarNormal::kLeadingWidth);
    EXPECT_NEAR(title->geometry().center().x(), room->width() / 2, 2);
}

// The ledger's row in home's list, or null.
HomeLedgerCard* ledgerRow(MyHomePage& home, qint64 familyId) {
    for (HomeLedgerCard* card : home.tabHome()->cards()) {
        if (card->ledger() != nullptr && card->ledger()->familyId() == familyId) {
            return card;
        }
    }
    return nullptr;
}

// Escape from the room's page gives the keys back to the ledger's row, ringed: the room opened from
// the row in the narrow window, and the room opened beside the list in the wide one that became its
// own page as the window narrowed.
TEST_F(RoomLayoutTest, EscapeFromTheRoomGivesTheKeysToItsLedgersRow) {
    for (const QSize opened : {QSize(420, 800), QSize(1280, 720)}) {
        SCOPED_TRACE(opened.width());
        LayoutHomeState state(*client->chat);
        StackWindow window(opened, [&] { return new MyHomePage(registryContext(), state); });
        PageStack& stack = *window.stack();
        auto* home = window.shown<MyHomePage>();
        ASSERT_NE(home, nullptr);
        HomeLedgerCard* row = ledgerRow(*home, world.home);
        ASSERT_NE(row, nullptr);
        KeyboardUser keys(window.window());
        ASSERT_TRUE(keys.tabTo(row));
        keys.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return client->chat->activeFamilyId() == world.home; }));
        reshape(window, QSize(420, 800));
        ASSERT_NE(roomOnTop(stack), nullptr);
        // The first Escape may only put away what the room has current.
        for (int i = 0; i < 3 && stack.routes().size() > 1; ++i) {
            keys.press(Qt::Key_Escape);
        }
        ASSERT_EQ(layoutRoutes(stack), QStringList{QStringLiteral("/home")});
        EXPECT_EQ(QApplication::focusWidget(), row);
        EXPECT_EQ(FocusRing::shownOn(), row);
    }
}

// In the wide window the room stands beside the list: Escape with the keys on one of its controls
// backs out to the ledger's row, ringed, and the window stays (it asked about quitting before).
TEST_F(RoomLayoutTest, EscapeInTheRoomBesideTheListGivesTheKeysToItsLedgersRow) {
    LayoutHomeState state(*client->chat);
    StackWindow window(QSize(1280, 720), [&] { return new MyHomePage(registryContext(), state); });
    auto* home = window.shown<MyHomePage>();
    ASSERT_NE(home, nullptr);
    HomeLedgerCard* row = ledgerRow(*home, world.home);
    ASSERT_NE(row, nullptr);
    KeyboardUser keys(window.window());
    ASSERT_TRUE(keys.tabTo(row));
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<ChatRoomPage*>(home->rightPane()->content()) != nullptr; }));
    auto* room = dynamic_cast<ChatRoomPage*>(home->rightPane()->content());
    const QList<QWidget*> stops = KeyPlace::stopsIn(room);
    ASSERT_FALSE(stops.isEmpty());
    ASSERT_TRUE(keys.tabTo(stops.first()));
    keys.press(Qt::Key_Escape);
    flushEvents();
    EXPECT_TRUE(window.window().isVisible());
    EXPECT_EQ(home->rightPane()->content(), room);
    EXPECT_EQ(QApplication::focusWidget(), row);
    EXPECT_EQ(FocusRing::shownOn(), row);
}

}  // namespace

// The charge panel the user was typing in stays open as the room moves to the other layout and
// back, with the amount typed.
TEST_F(RoomLayoutTest, AnOpenChargePanelStaysOpenAcrossTheLayouts) {
    loadCategories();
    ScopedService<ChatRoomInputBars> ownBars{std::make_shared<ChatRoomInputBars>(roomBars())};
    LayoutHomeState state(*client->chat);
    StackWindow window(QSize(1280, 720), [&] { return new MyHomePage(registryContext(), state); });
    PageStack& stack = *window.stack();
    auto* home = window.shown<MyHomePage>();
    ASSERT_NE(home, nullptr);
    home->tabHome()->onChatRoomTapped(world.home);
    flushEvents();
    auto* pane = dynamic_cast<ChatRoomPage*>(home->rightPane()->content());
    ASSERT_NE(pane, nullptr);
    ChatInputBar* bar = ownBar(*pane);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bar->panel()->isVisible(); }));
    QApplication::setActiveWindow(&window.window());
    bar->panel()->calculator()->setFocus();
    QTest::keyClicks(bar->panel()->calculator(), QStringLiteral("12.5"));
    ASSERT_EQ(bar->controller().chargeMoney(), Money::fromUnits(1250, 2));

    const auto panelOpenWithTheAmount = [](const ChatRoomPage* room) {
        const ChatInputBar* shown = room != nullptr ? ownBar(*room) : nullptr;
        return shown != nullptr && shown->panel()->isVisible() &&
               shown->controller().inputBarWorkingKind() == ChatInputBarWorkingKind::charge &&
               shown->controller().chargeMoney() == Money::fromUnits(1250, 2);
    };
    reshape(window, QSize(420, 800));
    ChatRoomPage* room = roomOnTop(stack);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(waitUntil([&] { return panelOpenWithTheAmount(room); })) << "narrow";

    reshape(window, QSize(1280, 720));
    EXPECT_TRUE(waitUntil([&] {
        return panelOpenWithTheAmount(dynamic_cast<ChatRoomPage*>(home->rightPane()->content()));
    })) << "wide again";
}
