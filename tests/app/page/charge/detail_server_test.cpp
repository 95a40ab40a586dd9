// The detail page of a charge against the loopback server: opened by its route with the server id
// its helper sends, it loads the charge and its history, and deletes it; opened as the chat room and
// the statistics list open it, with the event stream running, two quick taps on Delete delete it
// once and close the page.

#include "tests/support/registry_context.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/page/charge/change_log/charge_change_log_view.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/router/route_map.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "tests/app/core/controller/chat/chat_peer.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "common/ui/style/focus_ring.h"
#include "tests/support/keyboard_user.h"
#include "tests/support/language_scope.h"
#include "tests/support/own_click.h"
#include "tests/support/stack_window.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace chat_test;

namespace {

// The detail page under its route name, over a blank home page.
class DetailRoutes : public RouteMapBase {
public:
    DetailRoutes()
        : RouteMapBase({{QStringLiteral("/home"), [](QWidget* parent) { return new QWidget(parent); }},
                        {QStringLiteral("/chatroom/charge/detail"),
                         [](QWidget* parent) { return new ChargeDetailsPage(registryContext().chat, registryContext().user, std::nullopt, std::nullopt, nullptr, parent); }}},
                       RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                  QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}) {
        registerInstance(this);
    }
};

// Alice's ledger with one charge of hers sent to the server; the page finds the chat controller and
// the rooms the way the application registers them.
// With `stream`, Alice's client runs on its own event stream, as the application does: the server's
// notices of her own changes reach her list too.
struct DetailWorld {
    ChatServer world;
    QTemporaryDir folder;
    ChatClient alice{world, folder.path()};
    LanguageScope language{QStringLiteral("zh")};
    std::optional<StreamWiring> stream;
    std::optional<ScopedService<ChatController>> chat;
    std::optional<ScopedService<ChatRoomDirectory>> rooms;
    QString guid;

    explicit DetailWorld(bool withStream = false) {
        if (withStream) {
            stream.emplace(alice);
            EXPECT_TRUE(stream->start(alice));
        } else {
            alice.loadRooms();
        }
        chat.emplace(std::shared_ptr<ChatController>(alice.chat.get(), [](ChatController*) {}));
        rooms.emplace(std::shared_ptr<ChatRoomDirectory>(&alice.chat->roomData(), [](ChatRoomDirectory*) {}));
        auto room = alice.chat->getChatRoomController(world.home);
        EXPECT_NE(room, nullptr);
        EXPECT_TRUE(runTask(room->doSendMessage(testCharge(1250), QStringLiteral("早餐"))));
        guid = alice.list(world.home)[alice.list(world.home).length() - 1].guid();
        EXPECT_TRUE(waitUntil([&] { return alice.statusOf(world.home, guid) == ChatSendStatus::success; }));
    }

    ChatMessageItem sent() { return *alice.message(world.home, guid); }
    bool storedAlive() {
        bool stored = false;
        for (const Json& message : world.server.messagesOf(world.home)) {
            stored = stored || (message.value("guid", std::string()) == guid.toStdString() &&
                                message.value("status", 0) != 99);
        }
        return stored;
    }
};

TEST(ChargeDetailServerTest, ADemoChargeOpensByItsRouteShowsItsRowsAndHistoryAndIsDeleted) {
    DetailWorld w;
    // A change of the amount gives the charge a history.
    const ChatMessageItem sent = w.sent();
    ASSERT_TRUE(sent.dbId().has_value());
    const ChatMessageItem changed = sent.rebuild([](ChatMessageItemBuilder& b) {
        b.chargeItem() = testCharge(1300);
    });
    ASSERT_TRUE(runTask(w.alice.chat->sendQueue().updateChargeToServer(changed, false)));

    // Opened as the chat room opens it: the server id under "id", the message in the arguments.
    StackWindow window(QSize(1280, 900));
    const QString name = QStringLiteral("/chatroom/charge/detail?familyId=%1&id=%2&guid=&canGoFilter=1")
                             .arg(w.world.home)
                             .arg(*sent.dbId());
    window.stack()->push(new PageRoute(RouteKind::page, name, QVariant(), [] { return new ChargeDetailsPage(registryContext().chat, registryContext().user); }, true));
    flushEvents();
    auto* page = window.shown<ChargeDetailsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dbId(), *sent.dbId());
    ASSERT_TRUE(waitUntil([&] { return page->status().value() == RefreshResult::success; }));
    EXPECT_EQ(page->amountText(), QStringLiteral("¥ -13.00"));
    EXPECT_EQ(page->rowText(QStringLiteral("账本")), QStringLiteral("我们家"));
    EXPECT_EQ(page->rowText(QStringLiteral("记账人")), QStringLiteral("Alice"));
    EXPECT_EQ(page->changeLog()->titleCount(), int(page->message()->changeLogs()->size()));
    EXPECT_GE(page->changeLog()->titleCount(), 1);

    // Delete: the server no longer holds it, and the ledger's list drops it.
    runTask(page->gotoDelete());
    EXPECT_TRUE(waitUntil([&] { return !w.alice.message(w.world.home, w.guid).has_value(); }));
    EXPECT_FALSE(w.storedAlive());
    EXPECT_TRUE(w.alice.toasts->texts().empty());
}

// The word of the page's Delete half.
QLabel* deleteHalf(ChargeDetailsPage* page) {
    for (QLabel* label : page->actionBar()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("删除")) {
            return label;
        }
    }
    return nullptr;
}

TEST(ChargeDetailServerTest, TwoQuickTapsOnDeleteDeleteOnceAndCloseThePage) {
    // The chat room's "view" opens the page by its route; the statistics list opens the sheet. Each
    // holds the copy the server sent back by the time Delete is tapped.
    struct Opening {
        const char* name;
        std::function<void(const ChatMessageItem&)> open;
    };
    const std::vector<Opening> openings{
        {"from the chat room",
         [](const ChatMessageItem& message) {
             RouteMap::gotoChargeDetailPage(QVariant::fromValue(message), message.dbId(), std::nullopt,
                                            message.familyId());
         }},
        {"from the statistics list",
         [](const ChatMessageItem& message) {
             startGuarded(RouteMap::showChargeDetailBottomDialog(registryContext(), QVariant::fromValue(message)),
                          QStringLiteral("detail sheet"));
         }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        DetailWorld w(true);
        DetailRoutes routes;
        StackWindow window(QSize(1280, 900));
        opening.open(w.sent());
        flushEvents();
        auto* page = window.shown<ChargeDetailsPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->status().value() == RefreshResult::success; }));
        ASSERT_NE(page->actionBar(), nullptr);
        QLabel* remove = deleteHalf(page);
        ASSERT_NE(remove, nullptr);

        QTest::mouseClick(remove, Qt::LeftButton);
        QTest::mouseClick(remove, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return window.stack()->routes().size() == 1; }));
        // Whatever the stream still brings changes nothing.
        spinMs(300);
        EXPECT_EQ(w.world.server.http().requestsTo("/api/chat/message/delete").size(), 1U);
        EXPECT_FALSE(w.storedAlive());
        EXPECT_FALSE(w.alice.message(w.world.home, w.guid).has_value());
        const std::vector<QString> toasts = w.alice.toasts->texts();
        EXPECT_TRUE(toasts.empty()) << QStringList(toasts.begin(), toasts.end()).join(QLatin1Char('|')).toStdString();
    }
}

// The page of Alice's charge opened by its route, once it has loaded; null when it did not.
ChargeDetailsPage* openLoadedDetail(DetailWorld& w, StackWindow& window) {
    RouteMap::gotoChargeDetailPage(QVariant::fromValue(w.sent()), w.sent().dbId(), std::nullopt, w.world.home);
    flushEvents();
    auto* page = window.shown<ChargeDetailsPage>();
    if (page == nullptr || !waitUntil([&] { return page->status().value() == RefreshResult::success; })) {
        return nullptr;
    }
    return page;
}

// The half of the Edit/Delete bar that takes the keys, by its word.
QWidget* barHalf(ChargeDetailsPage* page, const QString& word) {
    for (QLabel* label : page->actionBar()->findChildren<QLabel*>()) {
        if (label->text() == word) {
            for (QWidget* at = label; at != nullptr; at = at->parentWidget()) {
                if ((at->focusPolicy() & Qt::TabFocus) != 0) {
                    return at;
                }
            }
        }
    }
    return nullptr;
}

// Edit pressed by the keys opens the editor's sheet; when it closes, saved (the card is made anew with
// the server's copy) or not, the keys are on Edit again with the ring.
TEST(ChargeDetailServerTest, TheKeysComeBackToEditWhenItsSheetCloses) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "cancelled");
        DetailWorld w;
        DetailRoutes routes;
        StackWindow window(QSize(420, 800));
        ChargeEditorLauncher launcher;
        int edits = 0;
        PageStack* stack = window.stack();
        launcher.open = [&edits, stack, saved](ChatMessageItem) -> QCoro::Task<bool> {
            ++edits;
            // The sheet takes the keys, then closes.
            stack->push(new PageRoute(RouteKind::bottomSheet, QStringLiteral("/editor"), {},
                                      std::function<QWidget*()>([] { return new QPushButton(QStringLiteral("0")); }), false));
            flushEvents();
            stack->pop();
            co_return saved;
        };
        ScopedService<ChargeEditorLauncher> editor{std::make_shared<ChargeEditorLauncher>(launcher)};
        ChargeDetailsPage* page = openLoadedDetail(w, window);
        ASSERT_NE(page, nullptr);
        QPointer<QWidget> bar = page->actionBar();
        KeyboardUser keys(window.window());
        ASSERT_TRUE(keys.tabTo(barHalf(page, QStringLiteral("编辑"))));
        keys.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return edits == 1 && page->actionBar() != nullptr && page->actionBar()->isEnabled() && (!saved || bar == nullptr);
        }));
        flushEvents();
        QWidget* edit = barHalf(page, QStringLiteral("编辑"));
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(FocusRing::shownOn(), edit);
    }
}

TEST(ChargeDetailServerTest, WhileADeleteRunsDeleteAndEditTakeNoTap) {
    DetailWorld w;
    DetailRoutes routes;
    StackWindow window(QSize(1280, 900));
    ChargeEditorLauncher launcher;
    int edits = 0;
    launcher.open = [&edits](ChatMessageItem) -> QCoro::Task<bool> {
        ++edits;
        co_return false;
    };
    ScopedService<ChargeEditorLauncher> editor{std::make_shared<ChargeEditorLauncher>(launcher)};
    ChargeDetailsPage* page = openLoadedDetail(w, window);
    ASSERT_NE(page, nullptr);
    QPointer<QWidget> bar = page->actionBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isEnabled());

    // The server holds the answer while the user taps again.
    w.world.server.delayAnswers("/api/chat/message/delete", std::chrono::milliseconds(400));
    startGuarded(page->gotoDelete(), QStringLiteral("delete"));
    flushEvents();
    EXPECT_FALSE(bar->isEnabled());
    runTask(page->gotoEdit());
    runTask(page->gotoDelete());
    EXPECT_EQ(edits, 0);
    ASSERT_TRUE(waitUntil([&] { return window.stack()->routes().size() == 1; }));
    EXPECT_EQ(w.world.server.http().requestsTo("/api/chat/message/delete").size(), 1U);
    EXPECT_TRUE(w.alice.toasts->texts().empty());
}

}  // namespace

namespace {

// The page under the detail: it counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

}  // namespace

TEST(ChargeDetailServerTest, AQuickSecondClickAfterTheDeleteClosedTheDetailReachesNothingBelow) {
    const std::vector<std::pair<const char*, bool>> openings{{"page from the chat room", false},
                                                              {"sheet from the statistics list", true}};
    for (const auto& [name, asSheet] : openings) {
        SCOPED_TRACE(name);
        DetailWorld w(true);
        DetailRoutes routes;
        PressCounter* below = nullptr;
        StackWindow window(QSize(1280, 900), [&below] { return below = new PressCounter; });
        if (asSheet) {
            startGuarded(RouteMap::showChargeDetailBottomDialog(registryContext(), QVariant::fromValue(w.sent())),
                         QStringLiteral("detail sheet"));
        } else {
            RouteMap::gotoChargeDetailPage(QVariant::fromValue(w.sent()), w.sent().dbId(), std::nullopt, w.world.home);
        }
        flushEvents();
        auto* page = window.shown<ChargeDetailsPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->status().value() == RefreshResult::success; }));
        QLabel* remove = deleteHalf(page);
        ASSERT_NE(remove, nullptr);
        ASSERT_NE(below, nullptr);
        const QPoint inStack = window.stack()->mapFromGlobal(remove->mapToGlobal(remove->rect().center()));
        const QPoint onBelow = below->mapFrom(window.stack(), inStack);

        stampedClick(remove, remove->rect().center(), 10'000);
        ASSERT_TRUE(waitUntil([&] { return window.stack()->routes().size() == 1; }));
        // The second click of a double click, where Delete was: the page below takes none of it.
        QWidget* under = window.stack()->childAt(inStack);
        ASSERT_TRUE(under == below || below->isAncestorOf(under));
        stampedClick(below, onBelow, 10'000 + 200);
        EXPECT_EQ(below->presses, 0);
        // A click of its own, after the double-click interval, reaches it.
        stampedClick(below, onBelow, 10'000 + 200 + quint64(QApplication::doubleClickInterval()) + 100);
        EXPECT_EQ(below->presses, 1);
        EXPECT_EQ(w.world.server.http().requestsTo("/api/chat/message/delete").size(), 1U);
    }
}
