#include "common/ui/views/elided_label.h"
#include "tests/support/registry_context.h"
#include "app/core/init/privacy_gate.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_lifecycle_watcher.h"
#include "common/utils/event/event_bus.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/page/home/app_badger.h"
#include "app/page/home/bottom_navigation_bar_main.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/home_ledger_model.h"
#include "app/page/home/home_popup_menu.h"
#include "app/page/home/my_home_page.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/home/tab_home_statistics_bar.h"
#include "tests/app/page/home/home_fixture.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/theme/color_util.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/storage/shared_preference_utils.h"

#include "common/ui/views/common_widget.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/screen_once.h"
#include "tests/support/fake_clock.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <stdexcept>

namespace {

TEST_F(HomePageTest, DesktopLayoutAndOpeningALedger) {
    MyHomePage page(registryContext(), state);
    page.resize(1280, 720);
    page.show();
    QTest::qWait(10);
    ASSERT_FALSE(page.isSignedOutView());
    EXPECT_TRUE(page.homeLayout().twoPanes);
    EXPECT_EQ(page.scaffold()->width(), 350);
    EXPECT_EQ(page.rightPane()->geometry(), QRect(350, 0, 930, 720));
    EXPECT_EQ(page.rightPane()->brandRect().size(), QSizeF(360, 360));

    page.tabHome()->onChatRoomTapped(2);
    EXPECT_EQ(state.active, 2);
    EXPECT_EQ(page.paneFamilyId(), 2);
    EXPECT_NE(page.rightPane()->content(), nullptr);
    EXPECT_TRUE(page.rightPane()->brandRect().isEmpty());
    // The opened ledger's card is shaded, the others not.
    EXPECT_GT(page.tabHome()->cards()[1]->shade().alpha(), 0);
    EXPECT_EQ(page.tabHome()->cards()[0]->shade().alpha(), 0);
    EXPECT_EQ(page.tabHome()->cards()[1]->shade().alpha(), qRound(255 * 0.12));
    // In dark mode every other card is darkened by 70 % under its light texts; the opened one takes
    // its 12 % in place of that (not on top of it), as dark as its light texts need over its cover.
    AppTheme::instance()->changeThemeMode(ThemeMode::dark);
    EXPECT_EQ(page.tabHome()->cards()[0]->shade().alpha(), qRound(255 * 0.7));
    const int opened = page.tabHome()->cards()[1]->shade().alpha();
    EXPECT_GE(opened, qRound(255 * 0.12));
    EXPECT_LT(opened, qRound(255 * 0.7)) << "the opened card stands out lighter";
    AppTheme::instance()->changeThemeMode(ThemeMode::light);

    // The profile tab brings the brand picture back.
    tabs->get()->switchTab(1);
    EXPECT_EQ(page.tabStack()->currentIndex(), 1);
    EXPECT_EQ(page.paneFamilyId(), 0);
    EXPECT_FALSE(page.rightPane()->brandRect().isEmpty());

    page.resize(900, 720);
    EXPECT_EQ(page.scaffold()->width(), 300);
    page.resize(700, 900);
    EXPECT_FALSE(page.homeLayout().twoPanes);
    EXPECT_FALSE(page.rightPane()->isVisible());
    EXPECT_EQ(page.scaffold()->geometry(), QRect(0, 0, 700, 900));
}

TEST_F(HomePageTest, SignedOutShowsTheNoticeOnly) {
    useLanguage("en");
    runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("isLogined"), false}}));
    MyHomePage page(registryContext(), state);
    page.resize(700, 900);
    ASSERT_TRUE(page.isSignedOutView());
    EXPECT_EQ(page.signedOutLabel()->text(), QStringLiteral("You must login first."));
    EXPECT_EQ(page.tabHome(), nullptr);
    // The screen claimed its one notice; a later claim on the same screen fails.
    EXPECT_FALSE(ScreenOnce::claim(&page, "signedOutGuard"));
}

TEST_F(HomePageTest, ListTitleTotalsAndEmptyPrompt) {
    useLanguage("en");
    TabHomePage tab(state, registryContext());
    tab.resize(375, 700);
    EXPECT_EQ(tab.cards().size(), 3);
    EXPECT_TRUE(tab.titleText().endsWith(QStringLiteral("(3)"))) << tab.titleText().toStdString();
    EXPECT_EQ(state.homeList, tab.list());
    const auto& totals = tab.statisticsBar()->statistics();
    ASSERT_TRUE(totals);
    ASSERT_EQ(totals->totals.size(), 2);
    EXPECT_EQ(totals->totals[0].outTotal(), money("1740.5"));
    EXPECT_TRUE(tab.cards()[0]->showsRedDot());
    EXPECT_TRUE(tab.cards()[1]->lastMessageLine().draft);
    EXPECT_EQ(tab.cards()[2]->lastMessageLine().text, QStringLiteral("① Invoice sent"));
    EXPECT_EQ(tab.cards()[0]->height(), HomeLedgerCard::heightForListWidth(tab.cards()[0]->width()));

    // A new message arrives: the card follows what its room announces.
    homeUnread(*state.list[2], 1);
    state.list[2]->setLastMessage(homeMessage(ChatMessageType::text, QStringLiteral("paid"), 1, false));
    EXPECT_TRUE(tab.cards()[2]->showsRedDot());
    EXPECT_EQ(tab.cards()[2]->lastMessageLine().text, QStringLiteral("[1 messages]Alice:Paid"));

    // A new tab starts where the last one was scrolled to.
    tab.resize(375, 260);
    tab.show();
    QTest::qWait(10);
    tab.list()->verticalScrollBar()->setValue(40);
    EXPECT_EQ(TabHomePage::lastScrollOffset(), 40);
    {
        TabHomePage again(state, registryContext());
        again.resize(375, 260);
        again.show();
        QTest::qWait(10);
        EXPECT_EQ(again.list()->verticalScrollBar()->value(), 40);
    }

    state.list.clear();
    state.announce();
    EXPECT_TRUE(tab.showsEmptyView());
    EXPECT_TRUE(tab.cards().isEmpty());
    EXPECT_FALSE(tab.titleText().contains(QLatin1Char('(')));
}

// A title wider than its place is cut at its end, never at both: the app title in the narrow
// column of the two-pane layout, with the ledger count.
// At every font factor the panel offers, each card holds its content: nothing is drawn in the margin
// below the card, in the narrow pane of the wide layout and in a phone-wide list.
// The cards follow the list's rows: a ledger's change reads its own card again and repaints it
// alone; a change of the list adds, drops and moves cards, keeping the others as they were.
TEST_F(HomePageTest, CardsFollowTheRowsOfTheLedgerList) {
    TabHomePage tab(state, registryContext());
    tab.resize(390, 780);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    QCoreApplication::processEvents();
    const auto ids = [&] {
        QList<qint64> shown;
        for (HomeLedgerCard* card : tab.cards()) {
            shown << card->ledger()->familyId();
        }
        return shown;
    };
    ASSERT_EQ(ids(), (QList<qint64>{1, 2, 3}));
    const QList<HomeLedgerCard*> before = tab.cards();

    // Paints per card from here on.
    struct PaintCounter : QObject {
        QHash<QObject*, int> paints;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints[watched];
            }
            return false;
        }
    } counter;
    for (HomeLedgerCard* card : before) {
        card->installEventFilter(&counter);
    }
    QSignalSpy changedRows(tab.model(), &QAbstractItemModel::dataChanged);

    // The trip's room takes new messages and loses its totals.
    const auto trip = state.list[1];
    homeUnread(*trip, 3);
    trip->setStatistics(homeStatistics(std::nullopt, std::nullopt), ChargeOverviewStatisticsMap());
    QTest::qWait(30);
    ASSERT_EQ(changedRows.size(), 2);
    for (const auto& signal : changedRows) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), 1);
    }
    EXPECT_EQ(tab.cards(), before);
    EXPECT_EQ(tab.cards()[1]->ledger(), trip);
    EXPECT_TRUE(tab.cards()[1]->showsRedDot());
    EXPECT_GE(counter.paints.value(before[1]), 1);
    EXPECT_EQ(counter.paints.value(before[0]), 0);
    EXPECT_EQ(counter.paints.value(before[2]), 0);
    // The trip's totals left the sum across ledgers with it.
    ASSERT_TRUE(tab.statisticsBar()->statistics());
    EXPECT_EQ(tab.statisticsBar()->statistics()->totals[0].outTotal(), money("1280.5"));

    // The list loses the first ledger, gains a fourth and puts the third first.
    QSignalSpy inserted(tab.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(tab.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(tab.model(), &QAbstractItemModel::rowsMoved);
    const auto studio = state.list[2];
    state.list = {studio, homeLedger(4, QStringLiteral("Garden")), trip};
    changedRows.clear();
    state.announce();
    EXPECT_EQ(ids(), (QList<qint64>{3, 4, 2}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(changedRows.size(), 0);
    // The ledgers that stayed keep their card and what it read.
    EXPECT_EQ(tab.cards()[0], before[2]);
    EXPECT_EQ(tab.cards()[2], before[1]);
    EXPECT_EQ(tab.cards()[0]->ledger(), studio);
    EXPECT_EQ(tab.cards()[0]->property("familyKey").toString(), QStringLiteral("family-0"));
    EXPECT_EQ(tab.cards()[1]->property("familyKey").toString(), QStringLiteral("family-1"));
    EXPECT_LT(tab.cards()[0]->y(), tab.cards()[1]->y());
    EXPECT_LT(tab.cards()[1]->y(), tab.cards()[2]->y());
    EXPECT_TRUE(tab.titleText().endsWith(QStringLiteral("(3)"))) << tab.titleText().toStdString();

    // An emptied list shows the prompt.
    state.list = {};
    state.announce();
    EXPECT_TRUE(tab.cards().isEmpty());
    EXPECT_TRUE(tab.showsEmptyView());
}

TEST_F(HomePageTest, CardsHoldTheirTotalsAtEveryFontFactor) {
    useLanguage("en");
    for (int tenths = 7; tenths <= 15; ++tenths) {
        runTask(AppTheme::instance()->changeScaleFontSize(tenths / 10.0));
        for (const int width : {300, 375}) {
            SCOPED_TRACE(std::to_string(tenths) + " tenths, " + std::to_string(width) + " wide");
            TabHomePage tab(state, registryContext());
            tab.resize(width, 900);
            tab.show();
            QTest::qWait(10);
            ASSERT_FALSE(tab.cards().empty());
            for (HomeLedgerCard* card : tab.cards()) {
                ASSERT_EQ(card->height(), HomeLedgerCard::heightForListWidth(card->width()));
                const QImage picture = card->grab().toImage();
                const int below = int(std::ceil(card->cardRect().bottom())) + 1;
                ASSERT_LT(below, picture.height());
                const QColor margin = picture.pixelColor(0, picture.height() - 1);
                int drawn = 0;
                for (int y = below; y < picture.height(); ++y) {
                    for (int x = 0; x < picture.width(); ++x) {
                        drawn += picture.pixelColor(x, y) != margin ? 1 : 0;
                    }
                }
                EXPECT_EQ(drawn, 0) << card->ledger()->familyName().toStdString();
            }
        }
    }
    runTask(AppTheme::instance()->changeScaleFontSize(1.0));
}

TEST_F(HomePageTest, LongTitleIsElidedAtItsEnd) {
    useLanguage("en");
    AppGlobalVarsBase::networkStatus().set(NetworkStatus::ready);
    // Placed as the home screen places its column: by geometry, whatever the title would ask for.
    QWidget screen;
    screen.resize(1280, 720);
    auto* tab = new TabHomePage(state, registryContext(), nullptr, &screen);
    screen.show();
    const QString full = tab->titleText();
    ASSERT_TRUE(full.endsWith(QStringLiteral("(3)"))) << full.toStdString();
    const ElidedLabel* shown = tab->findChild<ElidedLabel*>(QStringLiteral("homeTitle"));
    ASSERT_NE(shown, nullptr);
    tab->setGeometry(0, 0, 375, 700);
    QTest::qWait(10);
    EXPECT_EQ(shown->shownText(), full);
    // So narrow that only the title's start fits.
    const int room = shown->fontMetrics().horizontalAdvance(full) / 2;
    tab->setGeometry(0, 0, room + tab->menuButton()->width() + 4, 700);
    QTest::qWait(10);
    ASSERT_LT(shown->width(), shown->fontMetrics().horizontalAdvance(full));
    EXPECT_TRUE(shown->shownText().endsWith(QChar(0x2026))) << shown->shownText().toStdString();
    EXPECT_TRUE(full.startsWith(shown->shownText().chopped(1))) << shown->shownText().toStdString();
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->shownText()), shown->width());
    // What the title is, read by a screen reader or a test, is the whole title.
    EXPECT_EQ(shown->text(), full);
    EXPECT_EQ(shown->accessibleName(), full);
    EXPECT_EQ(tab->titleText(), full);
}

TEST_F(HomePageTest, MenuRespectsTheLedgerLimit) {
    useLanguage("en");
    ScopedRecordingToast toasts;
    TabHomePage tab(state, registryContext());
    state.maxAccounts = 3;
    state.adminCount = 3;
    tab.onPopMenuClick(OperationEnum::add);
    ASSERT_EQ(toasts->texts().size(), 1u);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("您已经达到最大可创建帐本的数量[3]"));
    state.maxAccounts.reset();
    tab.onPopMenuClick(OperationEnum::add);
    EXPECT_EQ(toasts->texts().size(), 1u);
    tab.onPopMenuClick(OperationEnum::locked);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("Under contruction"));
}

TEST_F(HomePageTest, PrivacyLockCoversTheListBeforeItsFirstPaint) {
    PrivacyGate gate(new QWidget);
    const QString key = SharedPreferenceUtils::kKeyAuthenticatePrefix + QStringLiteral("7");

    SharedPreferenceUtils::set(key, false);
    {
        TabHomePage tab(state, registryContext(), &gate);
        EXPECT_FALSE(gate.isLocked());
    }
    // Signed in during this run: no lock.
    SharedPreferenceUtils::set(key, true);
    state.signedInNow = true;
    {
        TabHomePage tab(state, registryContext(), &gate);
        EXPECT_FALSE(gate.isLocked());
    }
    // A sign-in taken over from the last run: locked as soon as the tab exists, before it is shown.
    state.signedInNow = false;
    TabHomePage tab(state, registryContext(), &gate);
    EXPECT_TRUE(tab.privacyLocked());
    EXPECT_TRUE(gate.isLocked());
    EXPECT_FALSE(tab.isVisible());
    gate.unlock();
}

// The next ledger with unread messages (a second tap on the home tab) begins the visible list.
TEST_F(HomePageTest, ScrollsToTheCardOfALedger) {
    TabHomePage tab(state, registryContext());
    tab.resize(375, 300);
    tab.show();
    QApplication::processEvents();
    ASSERT_EQ(tab.cards().size(), 3);
    QScrollBar* bar = tab.list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    tab.scrollToLedgerAt(2);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(bar->value(), std::min(tab.cards()[2]->y(), bar->maximum()));
    tab.scrollToLedgerAt(3);
    EXPECT_EQ(bar->value(), std::min(tab.cards()[2]->y(), bar->maximum()));
    tab.scrollToLedgerAt(0);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(HomePageTest, TabStatusNotifiesOnlyOnChange) {
    useLanguage("en");
    int scrolled = 0;
    AppMainTabStatus status(0, NextUnreadScroller{[&] { ++scrolled; }});
    int notified = 0;
    QObject::connect(&status, &AppMainTabStatus::changed, [&] { ++notified; });
    status.switchTab(0);
    EXPECT_EQ(notified, 0);
    status.switchTab(1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(status.tabKind(), MainTabKind::profile);
    // A double tap on another tab's icon switches to it.
    status.onDoubleTapped(MainTabUtil::getAppMainTabs()[0]);
    EXPECT_EQ(status.tabIndex(), 0);
    status.onDoubleTapped(MainTabUtil::getAppMainTabs()[0]);
    EXPECT_EQ(scrolled, 1);
    // On the selected profile tab a second tap takes its registered list to the top; without one
    // it does nothing.
    status.switchTab(1);
    status.onDoubleTapped(MainTabUtil::getAppMainTabs()[1]);
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.setValue(700);
    status.setScrollController(MainTabKind::profile, &bar);
    status.onDoubleTapped(MainTabUtil::getAppMainTabs()[1]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.value() == 0; }, 10000));
    EXPECT_EQ(scrolled, 1);

    const auto first = MainTabUtil::getAppMainTabs();
    EXPECT_EQ(first, MainTabUtil::getAppMainTabs());
    EXPECT_EQ(first[0].label, QStringLiteral("Account"));
    EXPECT_EQ(first[1].label, QStringLiteral("Profile"));
}

TEST_F(HomePageTest, AMinimisedWindowIsToldPausedWhateverTheFocusDoes) {
    QStringList told;
    auto subscription = eventBus().onMessage<XEvent::appLifecycleState>(
        nullptr, [&](const EventMessage<QString>& m) { told << m.data; });
    const auto deliver = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    };
    // The main window as the application makes it: the home page in it, the window watched.
    QWidget window;
    window.resize(1280, 720);
    AppLifecycleWatcher watcher;
    watcher.watch(&window);
    auto* page = new MyHomePage(registryContext(), state, &window);
    page->resize(window.size());
    window.show();
    deliver();
    told.clear();

    // Minimising takes the focus away too: the application turns inactive after the window went.
    window.showMinimized();
    QApplicationStateChangeEvent focusLost(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &focusLost);
    deliver();
    // The chat counts every state but "paused" as the foreground: nothing may follow it.
    EXPECT_EQ(told, QStringList{QStringLiteral("paused")});

    told.clear();
    window.showNormal();
    QApplicationStateChangeEvent focusBack(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &focusBack);
    deliver();
    EXPECT_EQ(told, QStringList{QStringLiteral("resumed")});
    subscription.cancel();
}

TEST_F(HomePageTest, BottomBarDotsFollowTheirFlags) {
    int scrolled = 0;
    AppMainTabStatus status(0, NextUnreadScroller{[&] { ++scrolled; }});
    Rx<bool> profileDot{false};
    BottomNavigationBarMain bar(status, profileDot, state.newMessage, Qt::green, Qt::gray);
    bar.resize(350, BottomNavigationBarMain::kHeight);
    EXPECT_FALSE(bar.showsRedDot(MainTabKind::home));
    EXPECT_EQ(qobject_cast<BadgeHolder*>(bar.iconView(0)), nullptr);
    state.newMessage.set(true);
    EXPECT_TRUE(bar.showsRedDot(MainTabKind::home));
    // The news dot is the kit's red dot around the tab's icon: a 10 px circle (inner margin 5),
    // 8 px above the icon's top and 10 px beyond its end, sliding in.
    {
        FakeClock clock;
        state.newMessage.set(false);
        state.newMessage.set(true);
        const auto* dotted = qobject_cast<BadgeHolder*>(bar.iconView(0));
        ASSERT_NE(dotted, nullptr);
        EXPECT_EQ(qobject_cast<BadgeHolder*>(bar.iconView(1)), nullptr);
        const QRect icon(dotted->child()->mapTo(&bar, QPoint()), dotted->child()->size());
        EXPECT_EQ(icon.size(), QSize(BottomNavigationBarMain::kIconSize, BottomNavigationBarMain::kIconSize));
        EXPECT_EQ(icon.top(), BottomNavigationBarMain::kIconTop);
        EXPECT_GE(icon.top() - 8, 0);
        const QRect dot(dotted->mapTo(&bar, dotted->badgeRect().topLeft()), dotted->badgeRect().size());
        EXPECT_EQ(dot.size(), QSize(10, 10));
        EXPECT_EQ(dot.top(), icon.top() - 8);
        EXPECT_EQ(dot.right(), icon.right() + 10);
        bar.show();
        clock.advance(300);
        EXPECT_EQ(bar.grab().toImage().pixelColor(dot.center()), QColor(0xF4, 0x43, 0x36));
        profileDot.set(true);
        EXPECT_NE(qobject_cast<BadgeHolder*>(bar.iconView(1)), nullptr);
        profileDot.set(false);
        EXPECT_EQ(qobject_cast<BadgeHolder*>(bar.iconView(1)), nullptr);
    }
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(status.tabIndex(), 1);
    EXPECT_EQ(bar.currentIndex(), 1);

    // A double tap moves the ledger list only from the selected ledger tab.
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(scrolled, 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(scrolled, 1);
}

// A tap on the home screen's own bar switches tabs with the same bar in place: the tap's handler
// runs on after the switch, so a bar made anew there would be written to after its deletion.
TEST_F(HomePageTest, BottomBarTapKeepsItsBar) {
    MyHomePage page(registryContext(), state);
    page.resize(390, 780);
    page.show();
    QTest::qWait(10);
    const QPointer<BottomNavigationBarMain> bar = page.bottomBar();
    ASSERT_NE(bar, nullptr);
    const int y = bar->height() / 2;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, y));
    ASSERT_EQ(page.bottomBar(), bar.data());
    EXPECT_EQ(tabs->get()->tabIndex(), 1);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(page.tabStack()->currentIndex(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, y));
    EXPECT_EQ(page.bottomBar(), bar.data());
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(page.tabStack()->currentIndex(), 0);
    // A theme change restyles the same bar.
    AppTheme::instance()->changeThemeMode(ThemeMode::dark);
    QTest::qWait(10);
    EXPECT_EQ(page.bottomBar(), bar.data());
    AppTheme::instance()->changeThemeMode(ThemeMode::light);
}

struct FakeBadge : AppBadgeService {
    QList<int> calls;
    bool fail = false;
    bool isSupported() override { return true; }
    void updateBadgeCount(int count) override {
        if (fail) {
            throw std::runtime_error("badge refused");
        }
        calls.append(count);
    }
    void removeBadge() override { calls.append(0); }
};

TEST(AppBadgerTest, AsksOnlyWhenTheCountChanges) {
    auto badge = std::make_shared<FakeBadge>();
    ScopedService<AppBadgeService> scope(badge);
    AppBadger badger;
    badger.updateAppBadgerCount(2);
    badger.updateAppBadgerCount(2);
    badger.updateAppBadgerCount(0);
    EXPECT_EQ(badge->calls, QList<int>({2, 0}));
    // A refused badge leaves the last count, so the same count is asked for again.
    badge->fail = true;
    badger.updateAppBadgerCount(5);
    badge->fail = false;
    badger.updateAppBadgerCount(5);
    EXPECT_EQ(badge->calls, QList<int>({2, 0, 5}));
}

// The light theme's veil over a cover: none over the pale covers the design drew its texts for,
// as much white as a dark or vivid cover needs for the card's texts to read, none in the dark theme
// (its shade does that).
TEST_F(HomePageTest, ACardLiftsADarkCoverAndLeavesAPaleOne) {
    struct Case {
        const char* cover;
        bool veiled;
    };
    const Case cases[] = {{"0xffddf6eb", false}, {"0xfff6fbf9", false}, {"0xff2d9cdb", true},
                          {"0xff219653", true},  {"0xff000000", true},  {"0x80000000", true}};
    for (const Case& c : cases) {
        auto ledger = homeLedger(9, QStringLiteral("Cover"), {QStringLiteral("Alice")}, {{"coverImage", c.cover}});
        HomeLedgerCard card(ledger);
        const QColor veil = card.veil();
        EXPECT_EQ(veil.alpha() > 0, c.veiled) << c.cover;
        // What the texts stand on: the cover as the list's white shows it, under the veil.
        const QColor cover = card.cover().color;
        const auto over = [](double top, double alpha, double under) { return top * alpha + under * (1 - alpha); };
        const double a = cover.alphaF();
        const double v = veil.alphaF();
        const auto channel = [&](double c) { return float(over(1, v, over(c, a, 1))); };
        const QColor shown = QColor::fromRgbF(channel(cover.redF()), channel(cover.greenF()), channel(cover.blueF()));
        EXPECT_GE(ColorUtil::relativeLuminance(shown), HomeLedgerCard::kReadableLuminance - 0.01) << c.cover;
    }
    AppTheme::instance()->changeThemeMode(ThemeMode::dark);
    HomeLedgerCard dark(
        homeLedger(9, QStringLiteral("Cover"), {QStringLiteral("Alice")}, {{"coverImage", "0xff000000"}}));
    EXPECT_EQ(dark.veil().alpha(), 0);
    EXPECT_GT(dark.shade().alpha(), 0);
    // Opened in the wide layout: a dark cover needs no darkening, so the card's 12 % alone.
    dark.setTabletLayout(true);
    dark.setActive(true);
    EXPECT_EQ(dark.shade().alpha(), qRound(255 * 0.12));
    // A light cover is lowered as far as the light texts need, no further.
    EXPECT_DOUBLE_EQ(HomeLedgerCard::darkShadeOpacity(Qt::black), 0);
    const double light = HomeLedgerCard::darkShadeOpacity(QColor(0xF6, 0xFB, 0xF9));
    EXPECT_GT(light, 0.12);
    EXPECT_LT(light, 0.7);
    const QColor lowered = QColor::fromRgbF(float(0xF6 / 255.0 * (1 - light)), float(0xFB / 255.0 * (1 - light)),
                                            float(0xF9 / 255.0 * (1 - light)));
    EXPECT_NEAR(ColorUtil::relativeLuminance(lowered), HomeLedgerCard::kDarkReadableLuminance, 0.01);
    AppTheme::instance()->changeThemeMode(ThemeMode::light);
}

TEST_F(HomePageTest, Grabs) {
    for (const QSize size : {QSize(1280, 720), QSize(390, 780)}) {
        const QString name = size.width() > size.height() ? QStringLiteral("home_wide") : QStringLiteral("home_phone");
        LookGrabs::everyLook(QStringLiteral("home_page"), name, [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            state.active = 1;
            AppGlobalVarsBase::networkStatus().set(size.width() > size.height() ? NetworkStatus::ready : NetworkStatus::failed);
            MyHomePage page(registryContext(), state);
            page.resize(size);
            page.show();
            QTest::qWait(30);
            look.grab(&page);
            look.showsText(LocaleMessages::get(LocaleKey::appTitle()));
            look.nothingClipped();
        });
    }
}

TEST_F(HomePageTest, EmptyHomeAndMenuGrabs) {
    // No ledger: the orange create prompt in the app bar and the empty-list text.
    state.list.clear();
    LookGrabs::everyLook(QStringLiteral("home_page"), QStringLiteral("home_empty"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        AppGlobalVarsBase::networkStatus().set(NetworkStatus::ready);
        MyHomePage page(registryContext(), state);
        page.resize(390, 600);
        page.show();
        QTest::qWait(30);
        EXPECT_TRUE(page.tabHome()->showsEmptyView());
        look.grab(&page);
        look.showsTexts({S::current()->homeEmpty()});
        look.nothingClipped();
    });
    state.list = demoLedgers();
    LookGrabs::everyLook(QStringLiteral("home_page"), QStringLiteral("home_menu"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        TabHomePage tab(state, registryContext());
        tab.resize(390, 500);
        tab.show();
        tab.openMenu();
        auto* menu = tab.findChild<HomePopupMenu*>();
        EXPECT_NE(menu, nullptr);
        if (menu != nullptr) {
            look.grab(menu);
            // The menu paints its rows on its own dark grey.
            look.hasBackground(menu, getAppThemeExt(menu).gray4C);
            look.nothingClipped();
            EXPECT_EQ(menu->rowAt(HomePopupMenu::kRowHeight * 3 + 1), 3);
            // The window is its rounded shape: without a compositor the corners would show black.
            EXPECT_FALSE(menu->mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(menu->mask().contains(QPoint(menu->width() / 2, HomePopupMenu::kRowHeight / 2)));
            menu->close();
        }
    });
}

}  // namespace
