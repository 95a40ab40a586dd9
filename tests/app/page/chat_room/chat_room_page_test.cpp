// The chat room screen against the loopback server: opening a ledger, the jumper, the input bar's
// life per ledger, closing, the chat background, the cards' category names and the failures the
// room tells.

#include "tests/app/page/chat_room/chat_room_page_fixture.h"
#include "app/page/chat_room/chat_statistics_bar.h"
#include "app/page/widgets/statistics_row_layout.h"
#include "common/utils/datetime/date_time_util.h"

using namespace chat_room_page_test;

TEST_F(ChatRoomPageTest, OpensTheLedgerWithItsRowsAndTheJumperAboveTenNewMessages) {
    seedTexts(12);
    const auto room = client->chat->roomData().find(world.home);
    room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 11; }));
    auto page = makePage(world.home);
    ASSERT_NE(page->roomController(), nullptr);
    // The spacer, twelve texts and the unread marker.
    EXPECT_EQ(page->listView()->rowCount(), 14);
    EXPECT_TRUE(page->showFloatJumper());
    // "11条新消息", the same in both languages.
    EXPECT_EQ(page->jumperText(), QStringLiteral("11条新消息"));
    {
        RoomLanguage english(QStringLiteral("en"));
        EXPECT_EQ(page->jumperText(), QStringLiteral("11条新消息"));
    }
    EXPECT_TRUE(page->jumper()->isVisible());
    EXPECT_EQ(page->titleText(), QStringLiteral("我们家(2)"));
    // Only the rows in view and a screen around them are laid out.
    EXPECT_GT(page->listView()->laidOutRows(), 0);
    EXPECT_LE(page->listView()->laidOutRows(), 14);

    page.reset();
    room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 10; }));
    page = makePage(world.home);
    EXPECT_FALSE(page->showFloatJumper());
    EXPECT_EQ(page->jumperText(), QString());
}

// The jumper goes by its tap only: scrolled up to the unread marker, or with every new message in
// view, it stays; its tap takes it away.
TEST_F(ChatRoomPageTest, TheJumperGoesOnlyByItsTap) {
    seedTexts(40);
    const auto list = ServiceRegistry::instance().find<ChatRoomDataManager>()->find(world.home)->messages();
    ASSERT_GE(list->length(), 12);
    const qint64 lastRead = *(*list)[list->length() - 12].msgId();
    const qint64 newest = *list->last().msgId();
    const auto room = client->chat->roomData().find(world.home);
    const auto unread = [&](int count) {
        room->setCounter(room->counter().rebuild([&](ChatRoomCounterBuilder& b) {
            b.newMsgCount() = count;
            b.readMsgId() = lastRead;
            b.maxMsgId() = newest;
        }));
    };
    unread(11);
    auto page = makePage(world.home, std::nullopt, QSize(480, 420));
    ASSERT_TRUE(page->showFloatJumper());
    EXPECT_TRUE(page->jumper()->isVisible());
    page->listView()->setPixels(page->listView()->maxPixels());
    flushEvents();
    EXPECT_TRUE(page->showFloatJumper());
    EXPECT_TRUE(page->jumper()->isVisible());
    QTest::mouseClick(page->jumper(), Qt::LeftButton, {}, page->jumper()->rect().center());
    flushEvents();
    EXPECT_FALSE(page->showFloatJumper());
    EXPECT_FALSE(page->jumper()->isVisible());

    // A list tall enough for the eleven new messages and the marker still offers the jump.
    page.reset();
    unread(11);
    page = makePage(world.home, std::nullopt, QSize(480, 2400));
    EXPECT_TRUE(page->showFloatJumper());
    EXPECT_TRUE(page->jumper()->isVisible());
}

// The room opens on its newest page, fewer rows than fill its window, while the ledger holds older
// messages: the page loads the pages before it by itself until the rows fill the window, and no
// more; made taller, until the ledger's first message came. The list stays at its newest end.
TEST_F(ChatRoomPageTest, AListShorterThanItsWindowLoadsOlderPagesByItself) {
    seedTexts(100);
    const auto room = client->chat->roomData().find(world.home);
    ChatMessageList& list = *room->messages();
    // The server's messages the room holds (not the unread marker the opening may add).
    const auto held = [&] {
        return std::count_if(list.begin(), list.end(), [](const ChatMessageItem& m) { return m.msgId().has_value(); });
    };
    ASSERT_EQ(held(), 20);
    // How tall the newest page's rows are, and what the page shows besides the list.
    auto page = makePage(world.home);
    const double newestPage = page->listView()->totalHeight();
    const int besides = page->height() - page->listView()->viewport()->height();
    ASSERT_GT(newestPage, page->listView()->viewport()->height()) << "the newest page fills this window";
    page.reset();
    const auto listCalls = [&] { return world.server.http().requestsTo("/api/chat/message/list").size(); };

    page = makePage(world.home, std::nullopt, QSize(480, besides + int(newestPage * 1.5)));
    ASSERT_TRUE(waitUntil([&] { return held() >= 40; }));
    ASSERT_TRUE(waitUntil([&] { return !page->roomController()->loading.value(); }));
    const std::size_t calls = listCalls();
    spinMs(200);
    EXPECT_EQ(held(), 40) << "one page filled the window";
    EXPECT_EQ(listCalls(), calls);
    EXPECT_FALSE(room->reachedFirstPage);
    EXPECT_EQ(page->listView()->pixels(), 0);

    page->resize(480, besides + int(newestPage * 6));
    ASSERT_TRUE(waitUntil([&] { return room->reachedFirstPage; }));
    EXPECT_EQ(held(), 100);
    EXPECT_EQ(page->listView()->pixels(), 0);
}

// The totals line under the room's bar keeps 43 px off each half: the income starts that much
// nearer the expense than half the line would put it.
TEST_F(ChatRoomPageTest, TheRoomsTotalsKeepASideMarginOf43) {
    auto page = makePage(world.home, std::nullopt, QSize(900, 800));
    const StatisticsRowLayout* row = page->statisticsBar()->row();
    ASSERT_NE(row, nullptr);
    const double available = row->width() - StatisticsRowLayout::kLeftPadding - ChatStatisticsBar::kButtonSize;
    EXPECT_DOUBLE_EQ(row->sideWidth(), (available - 2 * 43) / 2);
}

TEST_F(ChatRoomPageTest, ALedgerOutsideTheRoomListShowsOnlyTheSpacer) {
    auto page = makePage(999);
    EXPECT_EQ(page->roomController(), nullptr);
    EXPECT_EQ(page->inputBarController(), nullptr);
    EXPECT_EQ(page->listView()->rowCount(), 1);
    EXPECT_TRUE(bars.empty());
}

TEST_F(ChatRoomPageTest, AnotherLedgerGetsANewBarAndTheReplacedOneIsDisposedAndKeepsItsReports) {
    qint64 trip = 0;
    world.server.edit([&](qbtest::ServerState& s) { trip = s.addLedger("Road trip", "USD", world.alice, "Alice"); });
    client->loadRooms();
    auto page = makePage(world.home, QStringLiteral("group"));
    ASSERT_EQ(bars.size(), 1U);
    EXPECT_TRUE(page->openFamily(world.home));  // the same ledger: nothing new
    EXPECT_EQ(bars.size(), 1U);

    ASSERT_TRUE(page->openFamily(trip));
    ASSERT_EQ(bars.size(), 2U);
    EXPECT_TRUE(bars[0]->disposed);
    EXPECT_FALSE(bars[1]->disposed);
    EXPECT_EQ(bars[1]->familyId, trip);
    EXPECT_EQ(page->inputBarController(), bars[1]);

    // Each bar has its own ledger's room controller: a late report of the first is that ledger's,
    // never the one open now.
    ASSERT_EQ(bars[0]->handlers.room->familyId(), world.home);
    EXPECT_EQ(bars[1]->handlers.room->familyId(), trip);
    bars[0]->handlers.room->room()->setInputStateData(roomInputState(ChatInputBarKind::idle, QStringLiteral("for home")));
    EXPECT_EQ(client->chat->roomData().find(world.home)->inputStateData()->inputText(), QStringLiteral("for home"));
    EXPECT_FALSE(client->chat->roomData().find(trip)->inputStateData().has_value());
}

TEST_F(ChatRoomPageTest, TheChatBackgroundIsAWebPictureOrAnAssetNeverALocalFile) {
    const auto room = client->chat->roomData().find(world.home);
    for (const auto& [stored, shown] : {std::pair{"https://127.0.0.1:9/bg.png", "https://127.0.0.1:9/bg.png"},
                                        {"assets/images/account_bg.png", "assets/images/account_bg.png"},
                                        {"/home/user/.ssh/id_rsa", ""},
                                        {"file:///etc/passwd", ""}}) {
        room->setChatBackground(QString::fromLatin1(stored));
        auto page = makePage(world.home);
        EXPECT_EQ(page->listView()->backgroundImage(), QString::fromLatin1(shown)) << stored;
    }
}

TEST_F(ChatRoomPageTest, ABackgroundChosenForTheLedgerIsDrawnBehindTheMessagesOfTheOpenRoom) {
    ScopedService<CommonController> common{std::make_shared<CommonController>()};
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    auto page = makePage(world.home);
    // A corner of the list that no row covers.
    const auto corner = [&] { return page->listView()->viewport()->grab().toImage().pixelColor(3, 3); };
    const QColor plain = corner();
    const QColor picture(30, 120, 200);  // the colour of the picked picture
    ASSERT_NE(plain, picture);
    // Drawn once the picture has arrived (or it has none).
    const auto drawnWithin = [&](const QColor& wanted) {
        EXPECT_TRUE(picturesOf(*page));
        return corner() == wanted;
    };

    const SelectedFile chosen = api_test::pickedFile(QStringLiteral("bg.png"), api_test::pngBytes(60, 60));
    ASSERT_TRUE(runTask(families->changeChatBackground(world.home, chosen)));
    const auto stored = client->chat->roomData().find(world.home)->chatBackground();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->startsWith(q(world.server.rootUrl()) + QStringLiteral("/files/")));
    // The open room follows at once and draws the picture once it has arrived.
    EXPECT_EQ(page->listView()->backgroundImage(), *stored);
    EXPECT_TRUE(drawnWithin(picture));
    // The next opening of the room shows it too.
    page.reset();
    page = makePage(world.home);
    EXPECT_TRUE(drawnWithin(picture));

    // Cleared, the theme's colour is back.
    EXPECT_TRUE(families->clearChatBackground(world.home));
    EXPECT_TRUE(page->listView()->backgroundImage().isEmpty());
    EXPECT_TRUE(drawnWithin(plain));
}

// A room opened before its category tree arrived names a category as the charge stores it; once the
// tree is in, in the language of the screen (English: the key's word).
TEST_F(ChatRoomPageTest, TheCardsNameCategoriesAsStoredBeforeTheTreeArrivesAndInTheLanguageAfter) {
    LanguageScope english(QStringLiteral("en"));
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food_snacks"));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto page = makePage(world.home);
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, page->listView()->rowCount());
    ASSERT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("零食")), nullptr);
    EXPECT_EQ(page->listView()->rowLayout(charge).findText(QStringLiteral("snacks")), nullptr);

    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    flushEvents();
    EXPECT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("snacks")), nullptr);
    EXPECT_EQ(page->listView()->rowLayout(charge).findText(QStringLiteral("零食")), nullptr);
}

// A category renamed while the room is open (the ledger's tree comes again, as after a rename or
// its pushed notice): the cards and the input bar's grid show the new name.
TEST_F(ChatRoomPageTest, ACategoryRenamedWhileTheRoomIsOpenShowsItsNewNameOnTheCardsAndInTheGrid) {
    RoomLanguage chinese(QStringLiteral("zh"));
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food_breakfast"));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    auto page = makePageWithOwnBar();
    auto* bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    bar->controller().rebuildData([](ChatInputStateDataBuilder& b) { b.chargeCategoryKey() = QStringLiteral("expense_food_breakfast"); });
    flushEvents();
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, page->listView()->rowCount());
    ASSERT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("早餐")), nullptr);
    const auto gridNames = [&] {
        QStringList names;
        for (CategoryCell* cell : bar->panel()->categoryGrid()->cells()) {
            names << cell->category().categoryName().value_or(QString());
        }
        return names;
    };
    ASSERT_TRUE(gridNames().contains(QStringLiteral("早餐")));

    world.server.edit([&](qbtest::ServerState& s) {
        for (qbtest::CategoryRecord& category : s.ledger(world.home)->categories) {
            if (category.key == "expense_food_breakfast") {
                category.name = "豆浆油条";
            }
        }
    });
    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    flushEvents();
    EXPECT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("豆浆油条")), nullptr);
    EXPECT_EQ(page->listView()->rowLayout(charge).findText(QStringLiteral("早餐")), nullptr);
    EXPECT_TRUE(gridNames().contains(QStringLiteral("豆浆油条")));
    EXPECT_FALSE(gridNames().contains(QStringLiteral("早餐")));
    ASSERT_NE(bar->panel()->categoryGrid()->selectedCell(), nullptr);
    EXPECT_EQ(bar->panel()->categoryGrid()->selectedCell()->category().categoryName(), QStringLiteral("豆浆油条"));
    bar->controller().setIdle();
    page->closeFamily();
}

TEST_F(ChatRoomPageTest, FromTheHomeAWorkingBarReopensIdle) {
    const auto room = client->chat->roomData().find(world.home);
    room->setInputStateData(roomInputState(ChatInputBarKind::working, QStringLiteral("draft")));
    auto grouped = makePage(world.home, QStringLiteral("group"));
    ASSERT_TRUE(bars.back()->saved);
    EXPECT_EQ(bars.back()->saved->inputBarKind(), ChatInputBarKind::idle);
    EXPECT_FALSE(bars.back()->saved->inputBarWorkingKind().has_value());
    EXPECT_EQ(bars.back()->saved->inputText(), QStringLiteral("draft"));
    grouped.reset();
    auto alone = makePage(world.home);
    EXPECT_EQ(bars.back()->saved->inputBarKind(), ChatInputBarKind::working);
}

TEST_F(ChatRoomPageTest, LeavingSavesTheBarOnlyWhileTheLedgerIsActive) {
    auto page = makePage(world.home);
    bars.back()->state = roomInputState(ChatInputBarKind::idle, QStringLiteral("kept"));
    page->closeFamily();
    EXPECT_EQ(client->chat->roomData().find(world.home)->inputStateData()->inputText(), QStringLiteral("kept"));
    EXPECT_FALSE(client->chat->activeFamilyId().has_value());

    bars.back()->state = roomInputState(ChatInputBarKind::idle, QStringLiteral("not kept"));
    page->closeFamily();  // no longer the active ledger
    EXPECT_EQ(client->chat->roomData().find(world.home)->inputStateData()->inputText(), QStringLiteral("kept"));
}

// The wide layout hides the room's back button; Escape on the room pushed as a page of its own still
// closes the ledger as that button does, and the stack goes back.
TEST_F(ChatRoomPageTest, EscapeOnTheRoomAsAPageOfItsOwnClosesTheLedger) {
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, barMaker());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(client->chat->activeFamilyId(), std::optional<qint64>(world.home));
    for (const QAbstractButton* back : page->findChildren<QAbstractButton*>(QString::fromLatin1(PageStack::kBackButtonName))) {
        ASSERT_FALSE(back->isVisibleTo(page));
    }

    QTest::keyClick(&window.window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window.stack()->top()->path() == QStringLiteral("/home"); }));
    EXPECT_FALSE(client->chat->activeFamilyId().has_value());
}

// Opening a room asks the server for its newest messages; a refusal is told by the room, once, and a
// room opened meanwhile elsewhere hears nothing of another room's failure.
TEST_F(ChatRoomPageTest, ARefusedNewestPageOfTheOpenedRoomIsToldOnce) {
    RoomLanguage english(QStringLiteral("en"));
    client->toasts->shown.clear();
    const std::size_t asked = world.server.http().requestsTo("/api/chat/message/list").size();
    world.server.failWithEnvelope("/chat/message/list", 40000, "no page", 1);
    auto page = makePage(world.home);
    ASSERT_NE(page->roomController(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return world.server.http().requestsTo("/api/chat/message/list").size() > asked; }));
    ASSERT_TRUE(waitUntil([&] { return !client->toasts->shown.empty(); }));
    spinMs(100);
    flushEvents();
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("[40000]: no page")});

    client->toasts->shown.clear();
    Q_EMIT client->chat->roomLoadFailed(world.home + 1000, Failure<ChatLoadError>(ChatLoadError::requestFailed));
    EXPECT_TRUE(client->toasts->shown.empty());
}

// A pushed message of a ledger the user does not have is refused by the chat; the home page, above
// whatever screen is open, tells it once per event and only while it lives.
TEST_F(ChatRoomPageTest, TheHomePageTellsARefusedPushedEventOncePerEvent) {
    RoomLanguage english(QStringLiteral("en"));
    const Json payload{{"familyId", 999}, {"senderId", world.bobMember}, {"msgId", 2},
                       {"data", {{"msgId", 2}, {"familyId", 999}, {"guid", "x2"}}}};
    const auto pushRefused = [&] {
        const auto event = SSEBusinessDispatch::decode(
            SSEModel{std::nullopt, QStringLiteral("FAMILY_MESSAGE_NEW"), QString::fromStdString(payload.dump())});
        ASSERT_TRUE(event);
        client->chat->eventHandler().handle(*event);
        flushEvents();
    };
    QTemporaryDir preferences;
    runTask(SharedPreferenceUtils::init(PreferenceOptions{preferences.path(), false}));
    client->toasts->shown.clear();
    auto home = std::make_unique<MyHomePage>(registryContext());
    pushRefused();
    pushRefused();
    // The same text in both languages.
    EXPECT_EQ(client->toasts->texts(), (std::vector<QString>{QStringLiteral("未找到的帐本或成员"),
                                                             QStringLiteral("未找到的帐本或成员")}));
    home.reset();
    pushRefused();
    EXPECT_EQ(client->toasts->texts().size(), 2U);
    SharedPreferenceUtils::close();
}

// Made narrower and wide again, the room lays out every card at the width of its size: one width,
// the one it had before.
TEST_F(ChatRoomPageTest, EveryCardHasTheWidthOfTheRoomsSizeAfterANarrowerOne) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 30; ++i) {
            s.addCharge(world.home, i % 2 == 0 ? world.aliceMember : world.bobMember,
                        qbtest::ChargeSeed::of(2, 1250 + i, "expense_food", now.addSecs(i * 60 - 3600)));
        }
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto page = makePage(world.home, std::nullopt, QSize(1000, 800));
    ChatMessageListView* list = page->listView();
    // The widths of the cards, every row laid out where it is not yet.
    const auto cardWidths = [&] {
        std::set<double> widths;
        for (int index = 1; index < list->rowCount(); ++index) {
            if (list->messageAt(index)->messageType() == ChatMessageType::charge) {
                widths.insert(list->rowLayout(index).content.width());
            }
        }
        return widths;
    };
    const std::set<double> wide = cardWidths();
    ASSERT_EQ(wide.size(), 1u);
    page->resize(560, 800);
    flushEvents();
    const std::set<double> narrow = cardWidths();
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_LT(*narrow.begin(), *wide.begin());
    page->resize(1000, 800);
    flushEvents();
    EXPECT_EQ(cardWidths(), wide);
}

// A date row speaks the interface language of the moment the room shows it, whichever language
// wrote a weekday first: opened in English, left, opened again in Chinese, and back.
TEST_F(ChatRoomPageTest, DateRowsSpeakTheInterfaceLanguageOfTheMoment) {
    // The day before it first, so that the room writes a date row above it.
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "four days ago", QDateTime::currentDateTimeUtc().addDays(-4));
        s.addText(world.home, world.bobMember, "three days ago", QDateTime::currentDateTimeUtc().addDays(-3));
    });
    ASSERT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    for (const char* code : {"en", "zh", "en"}) {
        RoomLanguage language(QString::fromLatin1(code));
        auto page = makePage(world.home);
        ChatMessageListView* list = page->listView();
        int index = 1;
        while (index < list->rowCount() && list->messageAt(index)->text() != QStringLiteral("three days ago")) {
            ++index;
        }
        ASSERT_LT(index, list->rowCount());
        const QDateTime local = ChatMessageItemExtension::localDate(*list->messageAt(index)).value().toLocalTime();
        const QString expected = DateTimeUtil::dateLocale().weekdaysLong.at(local.date().dayOfWeek() - 1) +
                                 QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
        const ChatRowLayout& row = list->rowLayout(index);
        EXPECT_TRUE(row.hasDateRow) << code;
        QStringList texts;
        for (const RowPiece& piece : row.pieces) {
            texts << piece.text;
        }
        EXPECT_TRUE(texts.contains(expected)) << code << ": no \"" << expected.toStdString() << "\" in "
                                              << texts.join(QStringLiteral(" | ")).toStdString();
    }
}

// The room opened as a page holds the keys on its message list: PageUp and PageDown scroll it at
// once, without a click on it first; back from a page opened over it, they do again.
TEST_F(ChatRoomPageTest, TheKeysScrollTheMessageListOfTheRoomInView) {
    seedTexts(60);
    StackWindow window(QSize(420, 800));
    QApplication::setActiveWindow(&window.window());
    ChatRoomPage* page = pushRoom(window, barMaker());
    ASSERT_NE(page, nullptr);
    ChatMessageListView* list = page->listView();
    EXPECT_EQ(QApplication::focusWidget(), list);
    const auto press = [](int key) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        flushEvents();
    };
    ASSERT_EQ(list->pixels(), 0);
    press(Qt::Key_PageUp);
    const double up = list->pixels();
    EXPECT_GT(up, list->viewport()->height() / 2);
    // Down again (the older page the top asked for may come meanwhile: it changes nothing below).
    press(Qt::Key_PageDown);
    EXPECT_LT(list->pixels(), up - list->viewport()->height() / 2);
    press(Qt::Key_PageDown);

    window.stack()->push(new PageRoute(RouteKind::page, QStringLiteral("/chatroom/settings"), {},
                                       [] { return new QWidget; }, false));
    flushEvents();
    window.stack()->pop();
    flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), list);
    const double back = list->pixels();
    press(Qt::Key_PageUp);
    EXPECT_GT(list->pixels(), back);
}
