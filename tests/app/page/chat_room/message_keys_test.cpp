// The room's messages by the keyboard: the arrows move the current message and keep it in sight,
// Enter opens what a tap opens, the menu key or Shift+F10 opens the message's menu and its entries
// work by the keys; screen readers read the current message.

#include "app/page/chat_room/view/chat_row_layout.h"
#include "common/ui/style/focus_ring.h"
#include "tests/app/page/chat_room/chat_room_page_fixture.h"
#include "tests/support/keyboard_user.h"

#include <QAccessible>

namespace chat_room_page_test {
namespace {

struct MessageKeysTest : ChatRoomPageTest {
    MessageKeysTest() { FocusRing::install(); }
    // The current message of `list` whole in its view.
    static bool inSight(ChatMessageListView* list) {
        const QRectF rect = list->rowRect(list->currentIndex());
        return list->currentIndex() > 0 && rect.top() >= -0.5 && rect.bottom() <= list->viewport()->height() + 0.5;
    }
    // What a screen reader is told has the keys in `list`.
    static QString readAloud(ChatMessageListView* list) {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface* focused = view != nullptr ? view->focusChild() : nullptr;
        return focused != nullptr && focused->role() == QAccessible::ListItem ? focused->text(QAccessible::Name) : QString();
    }
    // The room pushed as the application opens it, once its list has the keys.
    ChatRoomPage* openRoom(StackWindow& window) {
        ChatRoomPage* page = pushRoom(window, barMaker());
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(page != nullptr && waitUntil([&] { return window.window().focusWidget() == page->listView(); }));
        return page;
    }
    static QStringList titles(const MessageMenuPanel* panel) {
        QStringList out;
        for (const auto& item : panel->items()) {
            out << item.text;
        }
        return out;
    }
};

TEST_F(MessageKeysTest, TheArrowsMoveTheCurrentMessageInSightAndEscapeLeavesItBeforeTheRoom) {
    seedTexts(40);
    StackWindow window(QSize(420, 800));
    ChatRoomPage* page = openRoom(window);
    ASSERT_NE(page, nullptr);
    ChatMessageListView* list = page->listView();
    KeyboardUser keys(window.window());

    // The keys start on the newest message, read aloud, with the rows where they were.
    keys.press(Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(list->pixels(), 0);
    EXPECT_TRUE(list->showsRing());
    EXPECT_TRUE(readAloud(list).contains(QStringLiteral("msg 39"))) << readAloud(list).toStdString();

    // Up goes to older messages one by one, each in sight; the rows scroll once it leaves the view.
    for (int step = 2; step <= 30; ++step) {
        keys.press(Qt::Key_Up);
        if (list->currentIndex() == step - 1) {
            // The oldest message loaded: the list went to its top, which asks for older ones.
            ASSERT_TRUE(waitUntil([&] { return list->rowCount() > step; })) << step;
            keys.press(Qt::Key_Up);
        }
        ASSERT_EQ(list->currentIndex(), step);
        ASSERT_TRUE(inSight(list)) << step;
    }
    EXPECT_GT(list->pixels(), 0);
    const QString text = list->messageAt(list->currentIndex())->text().value_or(QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("msg ")) && readAloud(list).contains(text)) << readAloud(list).toStdString();
    keys.press(Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 29);
    EXPECT_TRUE(inSight(list));

    // A new message below keeps the current one, which moves up a row.
    const QString current = list->currentGuid();
    ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("a new one"))));
    ASSERT_TRUE(waitUntil([&] { return list->currentIndex() == 30; }));
    EXPECT_EQ(list->currentGuid(), current);

    // End and Home: the newest message and the oldest one loaded, each in sight.
    keys.press(Qt::Key_End);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(inSight(list));
    keys.press(Qt::Key_PageUp);
    EXPECT_GT(list->currentIndex(), 2);
    EXPECT_TRUE(inSight(list));
    keys.press(Qt::Key_Home);
    EXPECT_EQ(list->currentIndex(), list->rowCount() - 1);
    EXPECT_TRUE(inSight(list));

    // Escape leaves the message and keeps the room; the next one leaves the room.
    keys.press(Qt::Key_Escape);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(list->showsRing());
    EXPECT_EQ(window.stack()->top()->path(), QStringLiteral("/chatroom"));
    keys.press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window.stack()->top()->path() == QStringLiteral("/home"); }));
}

TEST_F(MessageKeysTest, EnterOnAChargeOpensItsDetailAndTheMenuKeyItsMenuWhichEscapeCloses) {
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food"));
    });
    seedTexts(3);
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = openRoom(window);
    ASSERT_NE(page, nullptr);
    ChatMessageListView* list = page->listView();
    KeyboardUser keys(window.window());
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, list->rowCount());

    keys.press(Qt::Key_Down);
    // A text opens nothing.
    keys.press(Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(' ')).toStdString();
    while (list->currentIndex() < charge && list->currentIndex() > 0) {
        const int was = list->currentIndex();
        keys.press(Qt::Key_Up);
        ASSERT_GT(list->currentIndex(), was);
    }
    ASSERT_EQ(list->currentIndex(), charge);
    const QString guid = list->currentGuid();
    keys.press(Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("detail:") + guid});

    // Shift+F10 opens the charge's menu at it with the first entry current; Escape gives the keys
    // back to the same message.
    keys.press(Qt::Key_F10, Qt::ShiftModifier);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    std::vector<OperationEnum> offered;
    for (const auto& item : panel->items()) {
        offered.push_back(item.operation);
    }
    EXPECT_EQ(offered, std::vector<OperationEnum>({OperationEnum::copy, OperationEnum::edit, OperationEnum::delete_}));
    EXPECT_EQ(panel->currentCell(), 0);
    // The ring round the first entry, on the panel's dark ground.
    const QImage picture = panel->grab().toImage();
    picture.save(QDir(LookGrabs::folder(QStringLiteral("chat_room"))).filePath(QStringLiteral("message_menu_keys.png")));
    const QColor ring = picture.pixelColor(panel->cellRect(0).left() + 2, panel->cellRect(0).center().y());
    const QColor highlight = panel->palette().color(QPalette::Highlight);
    EXPECT_LE(std::abs(ring.red() - highlight.red()) + std::abs(ring.green() - highlight.green()) +
                  std::abs(ring.blue() - highlight.blue()),
              60)
        << ring.name().toStdString();
    const QRect box(list->viewport()->mapToGlobal(list->rowRect(charge).topLeft().toPoint()),
                    list->rowRect(charge).size().toSize());
    const QRect shown(panel->mapToGlobal(QPoint()), panel->size());
    EXPECT_TRUE(box.adjusted(0, -shown.height() - 10, 0, shown.height() + 10).intersects(shown));
    keys.press(Qt::Key_Right);
    EXPECT_EQ(panel->currentCell(), 1);
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));
    EXPECT_EQ(list->currentGuid(), guid);
    EXPECT_EQ(opened.size(), 1);

    // The menu key opens it as well; Enter there chooses the current entry.
    QApplication::setActiveWindow(&window.window());
    ASSERT_TRUE(waitUntil([&] { return keys.focus() == list; }));
    keys.press(Qt::Key_Menu);
    ASSERT_NE(currentMessageMenuPanel(), nullptr);
    keys.press(Qt::Key_Right);
    routes->chargeEditor = [this](const ChatMessageItem& m, bool) { opened << QStringLiteral("edit:") + m.guid(); };
    keys.press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return opened.contains(QStringLiteral("edit:") + guid); }));
}

// The user's own recent text recalled, then another deleted, by the keys: the keys stay on a message
// with the ring on it, not on the whole list: the one now in its place (the recall's notice, whose
// Enter edits the text again as the notice's link does), or the neighbour of the deleted one.
TEST_F(MessageKeysTest, AfterARecallOrADeleteByTheKeysTheyStayOnAMessage) {
    RoomLanguage english(QStringLiteral("en"));
    seedTexts(2);
    StackWindow window(QSize(420, 800));
    ChatRoomPage* page = openRoom(window);
    ASSERT_NE(page, nullptr);
    ChatMessageListView* list = page->listView();
    KeyboardUser keys(window.window());
    const auto chooseFromTheMenu = [&](const QString& text, const QString& entry, const char* path) {
        ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, text)));
        ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
        QApplication::setActiveWindow(&window.window());
        ASSERT_TRUE(waitUntil([&] { return keys.focus() == list; }));
        keys.press(Qt::Key_End);
        ASSERT_EQ(list->currentIndex(), 1);
        ASSERT_EQ(list->messageAt(1)->text(), text);
        const QString sent = list->currentGuid();
        keys.press(Qt::Key_Menu);
        MessageMenuPanel* panel = currentMessageMenuPanel();
        ASSERT_NE(panel, nullptr);
        const QStringList entries = titles(panel);
        ASSERT_TRUE(entries.contains(entry)) << entries.join(QLatin1Char(' ')).toStdString();
        while (entries.at(panel->currentCell()) != entry) {
            const int was = panel->currentCell();
            keys.press(Qt::Key_Tab);
            ASSERT_NE(panel->currentCell(), was);
        }
        const std::size_t before = world.server.http().requestsTo(path).size();
        keys.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return world.server.http().requestsTo(path).size() > before; }));
        ASSERT_TRUE(waitUntil([&] { return list->rowCount() > 1 && list->messageAt(1)->guid() != sent; }));
        ASSERT_TRUE(waitUntil([&] { return list->currentIndex() > 0; })) << entry.toStdString() << ": the keys are on no message";
        QApplication::setActiveWindow(&window.window());
        ASSERT_TRUE(waitUntil([&] { return keys.focus() == list; }));
        EXPECT_TRUE(list->showsRing()) << entry.toStdString();
    };

    chooseFromTheMenu(QStringLiteral("take it back"), QStringLiteral("Recall"), "/api/chat/message/recall");
    ASSERT_EQ(list->currentIndex(), 1);
    ASSERT_EQ(list->messageAt(1)->messageType(), ChatMessageType::statusRecalled);
    keys.press(Qt::Key_Return);
    EXPECT_TRUE(bars.back()->calls.contains(QStringLiteral("edit:take it back"))) << bars.back()->calls.join(QLatin1Char(' ')).toStdString();

    // A delete: the keys go to the message that came after it in the list, the recall's notice.
    chooseFromTheMenu(QStringLiteral("delete me"), QStringLiteral("Delete"), "/api/chat/message/delete");
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(list->messageAt(1)->messageType(), ChatMessageType::statusRecalled);
}

// The ring on the current message, a charge card, shows in both languages and themes.
TEST_F(MessageKeysTest, TheRingOnTheCurrentMessageLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        auto seed = qbtest::ChargeSeed::of(2, 12850, "expense_food", now.addSecs(-3600), {world.aliceMember, world.bobMember},
                                           world.aliceMember);
        seed.store = "便利店";
        s.addCharge(world.home, world.aliceMember, seed);
        s.addText(world.home, world.bobMember, "周末去超市买点菜？", now.addSecs(-600));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_current_message"), [&](Look& look) {
        auto page = makePageWithOwnBar(QSize(520, 900));
        ChatMessageListView* list = page->listView();
        QApplication::setActiveWindow(page.get());
        list->setFocus(Qt::TabFocusReason);
        KeyboardUser keys(*page);
        keys.press(Qt::Key_Down);
        keys.press(Qt::Key_Up);
        const int charge = firstChargeRow(*page);
        ASSERT_EQ(list->currentIndex(), charge) << look.file().toStdString();
        ASSERT_TRUE(list->showsRing());
        look.grab(page.get());
        // The ring's left edge, halfway down the card, in the highlight colour.
        const QRectF ring = list->ringBox(charge).translated(list->rowRect(charge).topLeft());
        const QPoint edge = list->viewport()->mapTo(page.get(), QPoint(int(ring.left()) + 1, int(ring.center().y())));
        look.hasColourAt(edge, list->palette().color(QPalette::Highlight), 40);
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

// The ring after a recall by the keys: on the recall's notice, in both languages and themes.
TEST_F(MessageKeysTest, TheRingAfterARecallLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    seedTexts(3);
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_keys_after_recall"), [&](Look& look) {
        auto page = makePageWithOwnBar(QSize(520, 700));
        ChatMessageListView* list = page->listView();
        ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("take it back"))));
        ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
        QApplication::setActiveWindow(page.get());
        list->setFocus(Qt::TabFocusReason);
        KeyboardUser keys(*page);
        keys.press(Qt::Key_End);
        const QString sent = list->currentGuid();
        keys.press(Qt::Key_Menu);
        MessageMenuPanel* panel = currentMessageMenuPanel();
        ASSERT_NE(panel, nullptr) << look.file().toStdString();
        while (panel->items().at(panel->currentCell()).operation != OperationEnum::recall) {
            const int was = panel->currentCell();
            keys.press(Qt::Key_Tab);
            ASSERT_NE(panel->currentCell(), was) << look.file().toStdString();
        }
        keys.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return list->currentIndex() == 1 && list->currentGuid() != sent &&
                   list->messageAt(1)->messageType() == ChatMessageType::statusRecalled;
        })) << look.file().toStdString();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(waitUntil([&] { return list->showsRing(); })) << look.file().toStdString();
        look.grab(page.get());
        const QRectF ring = list->ringBox(1).translated(list->rowRect(1).topLeft());
        const QPoint edge = list->viewport()->mapTo(page.get(), QPoint(int(ring.left()) + 1, int(ring.center().y())));
        look.hasColourAt(edge, list->palette().color(QPalette::Highlight), 40);
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace chat_room_page_test
