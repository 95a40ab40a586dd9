// The chat room screen's pictures in both languages and themes: the messages, the jumper, a chosen
// background and the open charge panel.

#include "tests/app/page/chat_room/chat_room_page_fixture.h"

using namespace chat_room_page_test;

// The server is seeded once and the messages are synced once; the lambda then runs for each look
// with a page of its own. A fatal assertion inside the lambda returns from the lambda only, so it
// cuts short that one look and not the test body.
TEST_F(ChatRoomPageTest, LooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    // One reading of the clock dates the whole seed, so the messages keep their order and spacing:
    // 26 h, 25 h, 3 h, 3500 s and 600 s before now.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "周末去超市买点菜？", now.addSecs(-26 * 3600));
        // The amount is in hundredths and the first argument decides the sign shown: 2 with 12850
        // is looked for below as "-128.50", 1 with 1200000 as "+12,000.00".
        auto seed = qbtest::ChargeSeed::of(2, 12850, "expense_food", now.addSecs(-25 * 3600),
                                           {world.aliceMember, world.bobMember}, world.aliceMember);
        seed.store = "便利店";
        s.addCharge(world.home, world.aliceMember, seed);
        auto salary = qbtest::ChargeSeed::of(1, 1200000, "income_salary", now.addSecs(-3 * 3600));
        salary.desc = "三月工资";
        s.addCharge(world.home, world.bobMember, salary);
        s.addText(world.home, world.aliceMember, "收到，晚上一起吃饭 Dinner at seven", now.addSecs(-3500));
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 3550, "expense_food", now.addSecs(-600)));
    });
    // The seed exists only on the server until this sync, so it has to come before the first page
    // is made.
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room"), [&](Look& look) {
        // Index into the two-entry colour tables: 0 picks the light colour, 1 the dark one.
        const int theme = look.dark() ? 1 : 0;
        auto page = makePageWithOwnBar(QSize(520, 900));
        // The cards' category icons arrive from the server.
        ASSERT_TRUE(picturesOf(*page)) << look.file().toStdString();
        // Grabbed only once the icons are in, since the colour checks that follow read this
        // picture and not the live page.
        look.grab(page.get());
        showsTheRoomsFrame(look, *page);
        RowLook rows = shownRows(look, *page);
        // Bob's text on the left under his name, in a white bubble; Alice's own in green.
        rows.showsText(QStringLiteral("Bob"), kRoomGray5A[theme]);
        const int bob = rows.showsText(QStringLiteral("周末去超市买点菜？"), kRoomBlack06[theme]);
        // A negative index means there is no row to measure, so the checks on its geometry are
        // skipped.
        if (bob >= 0) {
            const QRectF bubble = rows.row(bob).content;
            EXPECT_LT(bubble.left(), 520 / 2) << look.file().toStdString();
            // The sample is taken 14 px inside the bubble's left edge at half its height, to hit
            // the fill. The first colour is for the light theme, the second for the dark one.
            rows.hasColourAt(bob, QPointF(bubble.left() + 14, bubble.center().y()), QColor(0xFFFFFF), QColor(0x292929));
        }
        const QString own = QStringLiteral("收到，晚上一起吃饭 Dinner at seven");
        // The text on the green bubble has the same dark colour in both themes, so no table is
        // indexed here.
        const int alice = rows.showsText(own, QColor(0x061C00));
        if (alice >= 0) {
            const QRectF bubble = rows.row(alice).content;
            // The bubble must end at 520 - 12 - 38 = 470 px, give or take half a pixel.
            EXPECT_NEAR(bubble.right(), 520 - 12 - 38, 0.5) << look.file().toStdString();
            rows.hasColourAt(alice, QPointF(bubble.right() - 14, bubble.center().y()), QColor(0x95EC6A),
                             QColor(0x3EB575));
        }
        // Alice's expense with its shop in a green outline on the right; Bob's salary in amber on the
        // left with its memo and its amount in orange.
        const int expense = rows.showsText(QStringLiteral("便利店"), kRoomBlack06[theme]);
        if (expense >= 0) {
            const QRectF card = rows.row(expense).content;
            EXPECT_GT(card.center().x(), 520 / 2) << look.file().toStdString();
            // The outline is thin, so a strip 2 px wide and 1 px high on the card's left edge is
            // searched for the colour instead of testing a single point. toPicture turns the row's
            // coordinates into the picture's.
            look.hasColourIn(rows.toPicture(expense, QRectF(card.left(), card.center().y(), 2, 1)), QColor(0x1BD689),
                             20);
            rows.showsText(QStringLiteral("-128.50"), kRoomBlack06[theme]);
        }
        const int income = rows.showsText(QStringLiteral("三月工资"), kRoomGray99[theme]);
        if (income >= 0) {
            const QRectF card = rows.row(income).content;
            EXPECT_LT(card.center().x(), 520 / 2) << look.file().toStdString();
            look.hasColourIn(rows.toPicture(income, QRectF(card.right() - 2, card.center().y(), 2, 1)),
                             QColor(0xFFC352), 20);
            rows.showsText(QStringLiteral("+12,000.00"), theme == 0 ? QColor(0xF6AC20) : QColor(0xFDBD3E));
        }
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

// More than ten new messages: the pill at the right edge, 20 px below the top of the messages.
TEST_F(ChatRoomPageTest, TheJumperLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    seedTexts(14);
    const auto room = client->chat->roomData().find(world.home);
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_jumper"), [&](Look& look) {
        // The count is set again for every look, before its page is made, so each one starts from
        // 11 whatever the page before did to it.
        room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 11; }));
        auto page = makePageWithOwnBar(QSize(480, 560));
        look.grab(page.get());
        showsTheRoomsFrame(look, *page);
        ASSERT_TRUE(page->jumper()->isVisible()) << look.file().toStdString();
        // The pill and the list are both mapped into the page's coordinates; otherwise their edges
        // could not be compared.
        const QRect pill(page->jumper()->mapTo(page.get(), QPoint()), page->jumper()->size());
        const QRect list(page->listView()->mapTo(page.get(), QPoint()), page->listView()->size());
        EXPECT_EQ(pill.top(), list.top() + ChatRoomPage::kJumperTop) << look.file().toStdString();
        EXPECT_EQ(pill.right(), list.right()) << look.file().toStdString();
        EXPECT_EQ(pill.height(), ChatRoomPage::kJumperHeight) << look.file().toStdString();
        look.hasColourAt(QPoint(pill.right() - 3, pill.center().y()), Qt::white);
        // The words' colour is looked for inside the pill, shrunk by 12 px on the left and 4 px on
        // the other sides to keep its edges out. The wide tolerance of 40 allows for smoothed
        // glyph edges.
        look.hasColourAt(inkIn(look.picture(), pill.adjusted(12, 4, -4, -4)),
                         look.dark() ? QColor(0x21C56F) : QColor(0x09B06F), 40);
        // The same Chinese words are expected in every look, the English ones included.
        EXPECT_EQ(page->jumperText(), QStringLiteral("11条新消息")) << look.file().toStdString();
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

TEST_F(ChatRoomPageTest, WithAChosenBackgroundLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    ScopedService<CommonController> common{std::make_shared<CommonController>()};
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "换了个聊天背景", now.addSecs(-3600));
        s.addText(world.home, world.aliceMember, "Nice background!", now.addSecs(-1800));
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 3550, "expense_food", now.addSecs(-600)));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    QFile artwork(QStringLiteral(QB_BUNDLE_APP_ASSETS "/assets/images/account_bg.png"));
    ASSERT_TRUE(artwork.open(QIODevice::ReadOnly));
    // The bytes are kept because they serve twice: as the upload, and as the reference each look's
    // colours are compared with.
    const QByteArray bytes = artwork.readAll();
    const SelectedFile picture = api_test::pickedFile(QStringLiteral("account_bg.png"), bytes);
    // The background is set through the controller before any page is made, so each look finds it
    // already chosen.
    ASSERT_TRUE(runTask(families->changeChatBackground(world.home, picture)));
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_background"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        auto page = makePage(world.home);
        page->resize(520, 760);
        // The picture arrives from the server.
        ASSERT_TRUE(picturesOf(*page)) << look.file().toStdString();
        look.grab(page.get());
        // The picture covers the list, centred, behind the rows.
        QWidget* viewport = page->listView()->viewport();
        // Expanding keeps the proportions and fills both sides, so one side may overhang. A
        // 1000x1000 picture on a 520x600 viewport becomes 600x600, the offset below is (40, 0),
        // and viewport x = 3 is compared with picture x = 43.
        const QImage covered = QImage::fromData(bytes).scaled(viewport->size(), Qt::KeepAspectRatioByExpanding,
                                                              Qt::SmoothTransformation);
        const QPoint offset((covered.width() - viewport->width()) / 2, (covered.height() - viewport->height()) / 2);
        // Both points lie 3 px from the left edge, because a point under a bubble would give the
        // bubble's colour and not the picture's.
        for (const QPoint at : {QPoint(3, viewport->height() / 4), QPoint(3, viewport->height() / 2)}) {
            look.hasColourAt(viewport, at, covered.pixelColor(at + offset), 30);
        }
        RowLook rows = shownRows(look, *page);
        rows.showsText(QStringLiteral("换了个聊天背景"), kRoomBlack06[theme]);
        rows.showsText(QStringLiteral("Nice background!"), QColor(0x061C00));
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

TEST_F(ChatRoomPageTest, WithThePanelOpenLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "早饭吃什么？", now.addSecs(-3600));
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food", now.addSecs(-600)));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    // The categories must be loaded before the panel opens, as its grid is made from them.
    loadCategories();
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_panel"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        auto page = makePageWithOwnBar(QSize(640, 900));
        auto* bar = ownBar(*page);
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
        // The old entry is cleared first; without this the keys typed next would be added to what
        // an earlier look left.
        QTest::keyClick(bar->panel()->calculator(), Qt::Key_Delete);  // the ledger keeps its entry
        QTest::keyClicks(bar->panel()->calculator(), QStringLiteral("12.5+3"));
        // The sum counts as it is typed, with no Enter: 12.5 + 3 = 15.50, which is 1550 units at
        // two decimals.
        EXPECT_EQ(bar->controller().chargeMoney(), Money::fromUnits(1550, 2));
        // The category pictures arrive from the server.
        ASSERT_TRUE(picturesOf(*page)) << look.file().toStdString();
        look.grab(page.get());
        showsTheRoomsFrame(look, *page);
        // The panel stands whole under the list, which keeps the newest messages in view above it.
        ASSERT_TRUE(bar->panel()->isVisible()) << look.file().toStdString();
        const QRect panel(bar->panel()->mapTo(page.get(), QPoint()), bar->panel()->size());
        const QRect list(page->listView()->mapTo(page.get(), QPoint()), page->listView()->size());
        EXPECT_TRUE(page->rect().contains(panel)) << look.file().toStdString();
        // QRect::bottom() is the last row inside the rectangle, so a list filling rows 0 to 399
        // has bottom 399 and passes with a panel starting at 400.
        EXPECT_LE(list.bottom(), panel.top()) << look.file().toStdString();
        RowLook rows = shownRows(look, *page);
        rows.showsText(QStringLiteral("早饭吃什么？"), kRoomBlack06[theme]);
        // This is Bob's seeded charge of 1250, not the amount typed on the keypad, which comes to
        // 15.50 and is never sent.
        rows.showsText(QStringLiteral("-12.50"), kRoomBlack06[theme]);
        bar->controller().setIdle();
        page->closeFamily();
    });
    LookGrabs::tearDown();
}
