// The chat room screen with its input bar: the charge panel opened by tap, wheel and keyboard, the
// click sound, taps on cards while the bar works, speech, and the sends the bar makes.

#include "tests/app/page/chat_room/chat_room_page_fixture.h"

using namespace chat_room_page_test;

namespace {

// A parser that reads "记账午餐35" as an expense of 35.
class LunchParser : public ChatChargeParser {
public:
    std::optional<ChatMessageChargeItem> parseCharge(const QString& text, bool, const TextToChargeInputs&) override {
        if (!text.startsWith(QStringLiteral("记账"))) {
            return std::nullopt;
        }
        return testCharge(3500);
    }
};

}  // namespace

// The room with the application's own input bar, as the route opens it.
TEST_F(ChatRoomPageTest, TheChargeButtonOfTheRoomsOwnBarOpensThePanelAndItStaysOpen) {
    seedTexts(30);
    loadCategories();
    auto page = makePageWithOwnBar();
    auto* bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->chargeButton()->isVisible());
    const int listHeight = page->listView()->height();

    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    // Longer than any delayed action of the room's scroll tracker.
    spinMs(3 * ChatRoomScrollTracker::kActionDelayMs);
    flushEvents();
    EXPECT_EQ(bar->controller().inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_FALSE(page->inputBarController()->inputBarIdle());
    ASSERT_TRUE(bar->panel()->isVisible());
    EXPECT_GE(bar->panel()->height(), bar->panel()->minimumSizeHint().height());
    EXPECT_GT(bar->panel()->height(), 150);
    EXPECT_LT(page->listView()->height(), listHeight);
    EXPECT_EQ(bar->panel()->mapTo(page.get(), QPoint(0, bar->panel()->height())).y(), page->height());

    // Typed on the keypad and sent with Enter, the charge shows as the newest card.
    QApplication::setActiveWindow(page.get());
    bar->panel()->calculator()->setFocus();
    const int rows = page->listView()->rowCount();
    QTest::keyClicks(bar->panel()->calculator(), QStringLiteral("12.5"));
    QTest::keyClick(bar->panel()->calculator(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->listView()->rowCount() > rows; }));
    const ChatMessageItem* newest = page->listView()->messageAt(1);  // the row above the bottom spacer
    ASSERT_NE(newest, nullptr);
    ASSERT_TRUE(newest->chargeItem().has_value());
    EXPECT_EQ(newest->chargeItem()->chargeMoney(), Money::fromUnits(1250, 2));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    EXPECT_TRUE(bar->panel()->isVisible());
}

// The click sound of the first tap may meet a failing audio device: it may block (an event loop
// turning inside it), fail, or take the window's activation for a moment. None of it may reach the
// panel the tap opens.
TEST_F(ChatRoomPageTest, AFailingClickSoundCannotCloseThePanelItsTapOpens) {
    seedTexts(30);
    loadCategories();
    enum class Failure { blocks, stealsTheWindow, throws };
    for (const Failure failure : {Failure::blocks, Failure::stealsTheWindow, Failure::throws}) {
        int played = 0;
        ScopedService<VibrationUtil::Player> sound{std::make_shared<VibrationUtil::Player>(
            VibrationUtil::Player{[&](VibrationUtil::Feedback feedback) {
                if (feedback != VibrationUtil::Feedback::clickSound) {
                    return;
                }
                ++played;
                switch (failure) {
                case Failure::blocks: {
                    QEventLoop wait;
                    QTimer::singleShot(150, &wait, &QEventLoop::quit);
                    wait.exec();
                    break;
                }
                case Failure::stealsTheWindow: {
                    auto* other = new QWidget(nullptr, Qt::Tool);
                    other->resize(50, 50);
                    other->show();
                    QApplication::setActiveWindow(other);
                    QCoreApplication::processEvents();
                    other->deleteLater();
                    break;
                }
                case Failure::throws:
                    throw std::runtime_error("audio device failed");
                }
            }})};
        auto page = makePageWithOwnBar();
        QApplication::setActiveWindow(page.get());
        auto* bar = ownBar(*page);
        ASSERT_NE(bar, nullptr);
        // The text field held the keys before the tap.
        bar->textField()->setFocus();
        flushEvents();
        QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
        spinMs(3 * ChatRoomScrollTracker::kActionDelayMs + 200);
        flushEvents();
        QApplication::setActiveWindow(page.get());
        flushEvents();
        EXPECT_EQ(played, 1) << int(failure);
        EXPECT_EQ(bar->controller().inputBarWorkingKind(), ChatInputBarWorkingKind::charge) << int(failure);
        EXPECT_TRUE(bar->panel()->isVisible()) << int(failure);
    }
}

// The card and the selected grid cell tint a category's picture white over the kind's colour: the
// server's pictures must be a glyph on a clear ground, else all that shows is a white disc.
TEST(ChatRoomCategoryPictures, TheServersCategoryPicturesAreGlyphsOnAClearGround) {
    int checked = 0;
    for (const qbtest::CategoryRecord& category : qbtest::ServerCatalogue::systemCategories()) {
        if (category.iconId <= 0 || checked == 5) {
            continue;
        }
        ++checked;
        const std::string svg = qbtest::ServerCatalogue::staticPicture(qbtest::ServerCatalogue::iconPath(category.iconId));
        const QImage picture = QImage::fromData(QByteArray::fromStdString(svg), "SVG")
                                   .scaled(96, 96).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << category.key;
        // Share of opaque pixels within the round the client draws behind the picture.
        int inside = 0;
        int opaque = 0;
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                if ((x - 48) * (x - 48) + (y - 48) * (y - 48) <= 40 * 40) {
                    ++inside;
                    opaque += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(opaque, inside / 20) << category.key;
        EXPECT_LT(opaque, inside / 2) << category.key;
    }
    EXPECT_EQ(checked, 5);
}

TEST_F(ChatRoomPageTest, AWheelPullPastTheNewestMessageOpensThePanelOfTheRoomsOwnBarAndItStaysOpen) {
    seedTexts(30);
    auto page = makePageWithOwnBar();
    auto* bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    spinMs(3 * ChatRoomScrollTracker::kGestureGapMs);
    // Turning the wheel towards the newest end at the newest end pulls past it.
    QWidget* viewport = page->listView()->viewport();
    const QPoint centre = viewport->rect().center();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -30), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    // The pull rests and the list springs back; the panel stays.
    spinMs(2000);
    flushEvents();
    EXPECT_EQ(bar->controller().inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_TRUE(bar->panel()->isVisible());
}

TEST_F(ChatRoomPageTest, SpeechOpensThePanelForAChargeAndSendsAnythingElseAsText) {
    client->neighbours->parser = std::make_shared<LunchParser>();
    auto page = makePage(world.home);
    EXPECT_FALSE(runTask(page->onSubmitSpeechInput(QString())));
    EXPECT_EQ(client->toasts->texts().back(), QStringLiteral("我没有听到，请再说一次。"));

    const size_t sends = world.server.http().requestsTo("/api/chat/message/send").size();
    EXPECT_TRUE(runTask(page->onSubmitSpeechInput(QStringLiteral("记账午餐35"))));
    EXPECT_EQ(bars.back()->calls.back(), QStringLiteral("charge:35.00"));
    spinMs(50);
    EXPECT_EQ(world.server.http().requestsTo("/api/chat/message/send").size(), sends);

    EXPECT_TRUE(runTask(page->onSubmitSpeechInput(QStringLiteral("你好"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    EXPECT_EQ(world.server.http().requestsTo("/api/chat/message/send").size(), sends + 1);
}

// A send that fails is told once by the room, in the words of its reason: the server's refusal of the
// message, the ledger's refusal of the user, or what the lost connection was classified as.
TEST_F(ChatRoomPageTest, AFailedSendIsToldOnceByTheRoomInTheWordsOfItsReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool queued;
        std::vector<QString> toasts;
    };
    const Case cases[] = {
        {"the server refuses the message",
         [&] { world.server.failWithEnvelope("/chat/message/send", 40000, "金额不正确", 1); }, true,
         {QStringLiteral("[40000]: 金额不正确")}},
        {"the ledger does not list the user", [&] { client->signIn(4242, world.aliceToken); }, false,
         {S::current()->familyNotMemberCannotSend()}},
        // Lost, and lost again as the send went once more at once.
        {"the connection is lost", [&] { world.server.dropConnections("/chat/message/send", 2); }, true,
         {QStringLiteral("当前网络不可用，请检查您的网络")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = makePage(world.home);
        c.arrange();
        client->toasts->shown.clear();
        const size_t sends = world.server.http().requestsTo("/api/chat/message/send").size();
        // As the bar sends: straight to the room controller the page gave it.
        EXPECT_EQ(runTask(bars.back()->handlers.room->doSendMessage(std::nullopt, QStringLiteral("hi"))).has_value(), c.queued);
        if (c.queued) {
            ASSERT_TRUE(waitUntil([&] {
                return world.server.http().requestsTo("/api/chat/message/send").size() > sends &&
                       client->chat->sendQueue().sendingGuids().isEmpty();
            }));
        }
        flushEvents();
        EXPECT_EQ(client->toasts->texts(), c.toasts);
        page->closeFamily();
        page.reset();
        world.server.clearFailures();
        client->signIn(world.alice, world.aliceToken);
    }
}

// The keypad has the keyboard from the moment the panel opens and again after each send, without
// a click on it: keys go where Qt sends a real key (the focused widget). Escape closes the innermost
// open thing first: the panel (the keys back on the bar's charge button), and only then the room
// pushed as a page of its own.
TEST_F(ChatRoomPageTest, TheKeypadTakesTypedKeysAndEscapeClosesThePanelBeforeTheRoom) {
    seedTexts(3);
    loadCategories();
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(&window.window());
    flushEvents();
    // Guarded: a wrong Escape takes the room (and its bar) away.
    const QPointer<ChatInputBar> bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    const auto type = [](const QString& keys) {
        for (const QChar key : keys) {
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        }
    };

    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    flushEvents();
    ASSERT_TRUE(bar->panel()->isVisible());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    type(QStringLiteral("12+3"));
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("12+3"));
    const int rows = page->listView()->rowCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->listView()->rowCount() > rows; }));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    EXPECT_EQ(bar->panel()->calculator()->expression(), QString());
    type(QStringLiteral("7"));
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("7"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(window.stack()->top()->path(), QStringLiteral("/chatroom"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->panel()->isVisible());
    EXPECT_TRUE(page->inputBarController()->inputBarIdle());
    EXPECT_EQ(client->chat->activeFamilyId(), std::optional<qint64>(world.home));
    // The keys stay in the bar, on the button that opens the panel again.
    EXPECT_EQ(QApplication::focusWidget(), bar->chargeButton());

    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window.window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window.stack()->top()->path() == QStringLiteral("/home"); }));
}

TEST_F(ChatRoomPageTest, ATapWhileTheBarWorksOnlyIdlesAndTheNextOneViews) {
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food"));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto page = makePage(world.home);
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, page->listView()->rowCount());
    bars.back()->state = roomInputState(ChatInputBarKind::working, QString());
    const QRectF row = page->listView()->rowRect(charge);
    const QPointF centre = page->listView()->rowLayout(charge).content.center() + row.topLeft();
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, centre.toPoint());
    flushEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(bars.back()->calls.back(), QStringLiteral("idle"));
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened.front().startsWith(QStringLiteral("detail:")));
}

// Typing in the room and opening a page over it (the room's settings) takes the keyboard from the
// text field: coming back, nothing of the room is open, and the first Escape leaves the room (the
// draft kept) instead of quietly closing typing that no longer shows. With the field focused, the
// first Escape still ends the typing only.
TEST_F(ChatRoomPageTest, TheFirstEscapeAfterComingBackFromAPageLeavesTheRoom) {
    seedTexts(3);
    loadCategories();
    StackWindow window(QSize(420, 800));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(&window.window());
    flushEvents();
    const auto escape = [&window] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window.window(), Qt::Key_Escape);
        flushEvents();
    };
    page->inputBarController()->setEditText(QStringLiteral("draft"));
    flushEvents();
    ASSERT_FALSE(page->inputBarController()->inputBarIdle());
    escape();
    EXPECT_TRUE(page->inputBarController()->inputBarIdle());
    EXPECT_EQ(window.stack()->top()->path(), QStringLiteral("/chatroom"));

    page->inputBarController()->setEditText(QStringLiteral("draft"));
    flushEvents();
    window.stack()->push(new PageRoute(RouteKind::page, QStringLiteral("/chatroom/settings"), {},
                                       [] { return new QWidget; }, false));
    flushEvents();
    escape();
    ASSERT_EQ(window.stack()->top()->path(), QStringLiteral("/chatroom"));
    escape();
    EXPECT_TRUE(waitUntil([&] { return window.stack()->top()->path() == QStringLiteral("/home"); }))
        << window.stack()->top()->path().toStdString() << " focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
        << " idle " << page->inputBarController()->inputBarIdle();
}
