// The statistics screen and the deleted-charges page against the loopback server: the header
// shows the controller's totals, the saved tab decides what the first load asks for, sheet mode
// has two tabs and no menu, and the deleted page pages its list.

#include "tests/support/registry_context.h"
#include "app/page/chat_statistics/screen/chatroom_deleted_items_page.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"

#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/statistics_collapsing_box.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "app/page/chat_statistics/screen/statistics_tab_bar.h"
#include "app/utils/currency/format_money.h"
#include "common/ui/anchored_popup/anchored_popup.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "tests/support/language_scope.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/empty_view.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <QToolButton>

namespace screen_test {
namespace {

// Drives the statistics page and the deleted-charges page as real widgets and compares what they
// show with the charges seeded on the test server. A test first puts its charges, the saved tab
// and sometimes a server failure in place, then builds a page, because the page starts from that
// state. Loads finish asynchronously, so a wait on the controller's result or data stands between
// an action and its checks. Requests recorded by the server tell what was asked for, where the
// widgets alone could not. A second fixture reuses this one to take pictures of the same pages and
// check their texts and clipping.
struct PageTest : ScreenWorld {
    // Counts the recorded requests for one path, given without its "/api" prefix. The count runs
    // from the last clearRequests(), so a test that expects an exact number clears the record
    // first.
    std::size_t sent(const std::string& path) { return world.server.http().requestsTo("/api" + path).size(); }
    // Sets the ledger and leaves the other arguments at their defaults. With those the page opens
    // in its full mode on a month: one step back from the start reads "2024/02" in the header,
    // which is why the seeded charges lie in March 2024.
    ChatroomStatisticsPage::Args home() {
        ChatroomStatisticsPage::Args args;
        args.familyId = world.home;
        return args;
    }
    // Waits until the refresh result is neither loading nor unknown. Unknown has to be excluded
    // too, or the wait could end before a load has reported anything. A failed load ends the wait
    // as well, so callers that need data wait for the data itself or assert on it.
    static void settle(ChatroomStatisticsPage& page) {
        overviewSettle([&] { return page.controller()->refreshResult() != RefreshResult::loading &&
                                    page.controller()->refreshResult() != RefreshResult::unknown; });
    }
};

// Checks the header twice: against sums made here from the listed charges, and against fixed
// texts, so that an error shared by the list and the header still shows.
TEST_F(PageTest, TheHeaderShowsTheTotalsOfTheListedCharges) {
    // Saved before the page is built, since the saved tab picks what the first load fetches. Tab 0
    // is the list, which this test reads row by row.
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(0);
    ServiceRegistry::instance().find<ChatRoomDataManager>()->setActiveFamilyId(world.home);
    // Amounts are in hundredths. The charges with a first argument of 2 are expenses, the one with
    // 1 is income: 1250 + 4321 = 5571, shown as "55.71", and the label counts those two expenses.
    addCharge(2, 1250, utcNoon(2024, 3, 4));
    addCharge(2, 4321, utcNoon(2024, 3, 12));
    addCharge(1, 800000, utcNoon(2024, 3, 1));
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
    S::provide(&page, S::current());
    settle(page);
    // The refresh result and the list are separate pieces of state. The loop below dereferences
    // chargeList, so it must hold a value by then.
    overviewSettle([&] { return page.controller()->chargeList.has_value(); });
    ASSERT_EQ(page.statisticsTabBars().size(), 3);
    EXPECT_EQ(page.currentTab(), 0);
    ASSERT_EQ(page.list()->model()->rowCount(), 3);
    Money expense;
    Money income;
    // The conditional yields one of the two sums itself, not a copy, so += adds to the chosen one.
    // Whatever is not income is added to the expenses.
    for (const auto& m : *page.controller()->chargeList) {
        (m.chargeItem()->chargeKind() == ChargeKind::income ? income : expense) += m.chargeItem()->chargeMoney();
    }
    const QString symbol = page.controller()->chatRoom->currencySymbol();
    EXPECT_EQ(page.header()->expenseMoney(), symbol + QLatin1Char(' ') + formatMoney(expense));
    EXPECT_EQ(page.header()->incomeMoney(), symbol + QLatin1Char(' ') + formatMoney(income));
    EXPECT_EQ(page.header()->expenseMoney(), symbol + QStringLiteral(" 55.71"));
    EXPECT_EQ(page.header()->expenseLabel(), QStringLiteral("支出 2"));
    EXPECT_EQ(page.titleText(), QStringLiteral("我们家(2)"));
    EXPECT_EQ(page.menuOperations(), (QList<OperationEnum>{OperationEnum::export_, OperationEnum::delete_}));

    // The more button (24-point dots, 14 points of padding) opens the dark menu: export, then the
    // deleted charges, each with its icon; a choice hides it.
    QToolButton* more = page.menuButton();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->size(), QSize(24 + 2 * 14, 24 + 2 * 14));
    EXPECT_EQ(more->iconSize(), QSize(24, 24));
    page.resize(420, 700);
    page.show();
    // The whole button stays on the bar, at its right end.
    const QRect onPage(more->mapTo(&page, QPoint(0, 0)), more->size());
    // The button's rectangle is mapped to page coordinates first, because its own position is
    // relative to its parent widget.
    EXPECT_TRUE(page.rect().contains(onPage)) << onPage.x() << "," << onPage.width();
    // QRect::right() is left + width - 1, so a button flush with the edge of the 420-wide page
    // ends at 419.
    EXPECT_EQ(onPage.right(), page.width() - 1);
    more->click();
    // The popup is looked up below the button by its object name, after the click that opens it.
    auto* menu = more->findChild<AnchoredPopup*>(QStringLiteral("customPopupMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries().size(), 2);
    EXPECT_EQ(menu->entries().at(0).title, QStringLiteral("导出记账流水"));
    EXPECT_EQ(menu->entries().at(1).title, QStringLiteral("删除的记账"));
    for (const AnchoredPopup::Entry& entry : menu->entries()) {
        EXPECT_NE(entry.iconView, nullptr) << entry.title.toStdString();
    }
    EXPECT_TRUE(menu->isVisible());
    // Calls the page's handler directly in place of a click on the entry. Hiding the open menu is
    // part of that handler's work, which the next line checks.
    page.onPopMenuClick(OperationEnum::delete_);
    EXPECT_FALSE(menu->isVisible());
}

// The title counts the ledger's members as the room does: a member who left is not one of them.
TEST_F(PageTest, TheTitleCountsTheMembersInTheLedgerNow) {
    ServiceRegistry::instance().find<ChatRoomDataManager>()->setActiveFamilyId(world.home);
    // Adds a third member and then marks that member as deleted, leaving the record in the ledger.
    // The flag is or-ed so that members already deleted stay so.
    world.server.edit([&](qbtest::ServerState& s) {
        const qint64 left = s.addMember(world.home, "Cy");
        for (auto& member : s.ledger(world.home)->members) {
            member.deleted = member.deleted || member.memId == left;
        }
        return 0;
    });
    // The edit changed the server alone. The rooms are loaded again so that the client's detail
    // holds the new member before the page reads it.
    ASSERT_TRUE(runTask(families->loadRemoteFamilies(true)).has_value());
    const auto detail = client->chat->roomData().find(world.home)->familyDetail();
    ASSERT_TRUE(detail.has_value());
    // Guards the point of the test: the detail has three members, so a title made from the plain
    // size would read 3, not 2.
    ASSERT_EQ(detail->members().size(), 3) << "the detail still names the member who left";
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
    S::provide(&page, S::current());
    settle(page);
    EXPECT_EQ(page.titleText(), QStringLiteral("我们家(2)"));
}

// Follows the requests rather than the widgets: on a charts tab the list must not be fetched,
// neither by the first load nor by loadMore(), and a move to the list tab must fetch it once.
TEST_F(PageTest, TheSavedTabDecidesTheFirstLoadAndLoadMoreStaysOnTheList) {
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(2);
    addCharge(2, 100, utcNoon(2024, 3, 4));
    // Drops what the fixture and the seeding asked for, so the exact counts below belong to this
    // page alone.
    world.server.http().clearRequests();
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
    S::provide(&page, S::current());
    overviewSettle([&] { return page.controller()->charts().has_value(); });
    EXPECT_EQ(page.currentTab(), 2);
    EXPECT_EQ(sent("/accounting/item/stats"), 1u);
    EXPECT_EQ(sent("/accounting/item/chart"), 1u);
    EXPECT_EQ(sent("/accounting/item/list"), 0u);
    // Paging applies to the list. On tab 2 the call must pass without a request, which the
    // unchanged count of zero shows.
    page.loadMore();
    overviewSettle([] { return true; });
    EXPECT_EQ(sent("/accounting/item/list"), 0u);

    // Emits the tab bar's click signal, the way a user's click reaches the page, instead of
    // calling selectTab().
    page.tabBar()->tabBarClicked(0);
    overviewSettle([&] { return sent("/accounting/item/list") > 0; });
    EXPECT_EQ(sent("/accounting/item/list"), 1u);
    EXPECT_EQ(client->chat->roomData().find(world.home)->statisticsTabIndex(), 0);  // saved for the next screen
}

// The next range fails to load: the header shows no totals (not the last range's under the new
// label) and the tab shows the failure view, whose reload button loads the range.
TEST_F(PageTest, AFailedRangeChangeShowsTheFailureStateWithItsReload) {
    // One charge in each of two neighbouring months, with different amounts: 12.50 for March and
    // 7.00 for February. The header's sum therefore tells which range it is showing.
    addCharge(2, 1250, utcNoon(2024, 3, 4));
    addCharge(2, 700, utcNoon(2024, 2, 4));
    // The tabs load different data, so the failure and its reload are run through with a new page
    // for each of the three.
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        world.server.clearFailures();
        client->chat->roomData().find(world.home)->setStatisticsTabIndex(tab);
        ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
        S::provide(&page, S::current());
        settle(page);
        // The list tab fills chargeList and the other two fill charts, so the wait has to match
        // the tab. Waiting for the wrong one would run out without its data.
        overviewSettle([&] { return tab == 0 ? page.controller()->chargeList.has_value() : page.controller()->charts().has_value(); });
        const QString symbol = page.controller()->chatRoom->currencySymbol();
        ASSERT_EQ(page.header()->expenseMoney(), symbol + QStringLiteral(" 12.50"));
        EXPECT_FALSE(page.showsFailure());

        // All three paths fail, so the outcome does not depend on which of them the current tab
        // asks for.
        for (const char* path : {"/accounting/item/stats", "/accounting/item/list", "/accounting/item/chart"}) {
            world.server.failWithEnvelope(path, 50001, "busy");
        }
        // Recording starts after the first load, so the list holds just what the range change and
        // the later reload tell the user.
        ScopedRecordingToast toasts;
        page.header()->previousButton()->click();
        settle(page);
        // The failed totals are told once: the server's refusal, then the network error; nothing
        // else is toasted.
        ASSERT_EQ(toasts->shown.size(), 2u);
        // The text is built from the refusal set above: code 50001 in brackets, then its message
        // "busy".
        EXPECT_EQ(toasts->shown[0].text, QStringLiteral("[50001]: busy"));
        EXPECT_EQ(toasts->shown[1].text, QStringLiteral("网络异常，请点击重新加载或检查网络"));
        EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
        EXPECT_EQ(toasts->shown[1].kind, ToastKind::error);
        // The range moves to February although its load failed. The sum must then be a dash, since
        // 12.50 under this label would be March's figure.
        EXPECT_EQ(page.header()->rangeText(), QStringLiteral("2024/02"));
        EXPECT_EQ(page.header()->expenseMoney(), symbol + QStringLiteral(" -"));
        EXPECT_TRUE(page.showsFailure());
        auto* failure = qobject_cast<EmptyView*>(page.failureView());
        ASSERT_NE(failure, nullptr);
        // The page is never shown in this test, so isVisible() would be false for any child.
        // isVisibleTo() asks whether the view would be seen if the page were.
        EXPECT_TRUE(failure->isVisibleTo(&page));
        ASSERT_TRUE(failure->hasReload());

        // The server has to answer normally again before the click, or the reload would fail like
        // the load before it.
        world.server.clearFailures();
        failure->reloadButton()->click();
        settle(page);
        overviewSettle([&] { return !page.showsFailure(); });
        EXPECT_EQ(page.header()->expenseMoney(), symbol + QStringLiteral(" 7.00"));
        EXPECT_FALSE(failure->isVisibleTo(&page));
        EXPECT_EQ(toasts->shown.size(), 2u) << "a load that succeeds tells nothing";
    }
}

// The saved tab is 2, an index the two-tab sheet does not have. The sheet must open on its first
// tab and must not write its own choice back over the saved one.
TEST_F(PageTest, SheetModeHasTwoTabsNoMenuAndLeavesTheSavedTab) {
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(2);
    ChatroomStatisticsPage::Args args = home();
    args.isDialog = true;
    args.filter = StatisticsFilterData([](StatisticsFilterDataBuilder& b) { b.shop() = QStringLiteral("超市"); });
    args.dateRangeType = StatisticsRangeType::year;
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, args);
    S::provide(&page, S::current());
    settle(page);
    EXPECT_EQ(page.statisticsTabBars(), (QList<StatisticsTabBars>{StatisticsTabBars::items, StatisticsTabBars::charts}));
    EXPECT_EQ(page.currentTab(), 0);
    EXPECT_EQ(page.menuButton(), nullptr);
    // The operations are listed even though the sheet has no button for them, and the deleted
    // charges are not among them.
    EXPECT_EQ(page.menuOperations(), QList<OperationEnum>{OperationEnum::export_});
    EXPECT_EQ(page.controller()->rangeType(), StatisticsRangeType::year);
    EXPECT_TRUE(page.titleText().contains(QStringLiteral("超市")));
    // Tab 1 is valid here, so the selection takes effect in the sheet, while the saved index read
    // on the next line must still be 2.
    page.selectTab(1);
    EXPECT_EQ(client->chat->roomData().find(world.home)->statisticsTabIndex(), 2);
}

// The list sheet's rows scroll in the list alone: one scroll bar, whatever the sheet's height.
TEST_F(PageTest, TheListSheetShowsOneScrollBar) {
    // Charges twelve hours apart: the last comes 39 * 12 = 468 hours after noon on 1 March, at
    // midnight starting 21 March, so all 40 fall in the month shown and overfill the list.
    for (int i = 0; i < 40; ++i) {
        addCharge(2, 100 + i, utcNoon(2024, 3, 1).addSecs(i * 3600 * 12));
    }
    ChatroomStatisticsPage::Args args = home();
    args.isDialog = true;
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, args);
    S::provide(&page, S::current());
    page.show();
    overviewSettle([&] { return page.controller()->chargeList.has_value(); });
    // A sheet tall enough and one too low for its content would lay out differently, so the count
    // is taken again at each height.
    for (const int height : {765, 560, 420}) {
        SCOPED_TRACE(height);
        page.resize(1070, height);
        // The condition never holds, so this simply runs for its limit and gives the layout time
        // to follow the resize.
        overviewSettle([] { return false; }, 100);
        QStringList shown;
        for (QScrollBar* bar : page.findChildren<QScrollBar*>()) {
            // A scroll area owns its bars even when they are not in use, so only those that are
            // visible and have a width count as shown.
            if (bar->orientation() == Qt::Vertical && bar->isVisibleTo(&page) && bar->width() > 0) {
                // Qt puts a scroll bar into a container inside its scroll area, so the second
                // parent is the area. Its class name in the failure message tells which one showed
                // the extra bar.
                shown << bar->parentWidget()->parentWidget()->metaObject()->className();
            }
        }
        EXPECT_EQ(shown.size(), 1) << shown.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(page.list()->view()->verticalScrollBar()->isVisibleTo(&page));
    }
}

// The header and the list share one wheel: going down the header takes the turns until it is gone,
// going up the list takes them until it is at its top.
TEST_F(PageTest, TheHeaderScrollsAwayBeforeTheListAndComesBackAfterIt) {
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(0);
    for (int i = 0; i < 40; ++i) {
        addCharge(2, 100 + i, utcNoon(2024, 3, 1).addSecs(i * 3600 * 12));
    }
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
    S::provide(&page, S::current());
    page.resize(420, 700);
    page.show();
    overviewSettle([&] { return page.controller()->chargeList.has_value(); });
    overviewSettle([] { return false; }, 100);
    QListView* list = page.list()->view();
    QScrollBar* bar = list->verticalScrollBar();
    StatisticsCollapsingBox* box = page.headerBox();
    const int full = box->range();
    // Both conditions are needed for the checks to mean anything: the header must outlast the
    // first notch of 60, and the list must have something to scroll.
    ASSERT_GT(full, 100);
    ASSERT_GT(bar->maximum(), 0);
    // Sends a wheel event to the middle of the list's viewport, where a user's would arrive. Qt
    // counts 120 units of angle to a notch, with positive values turning up. Events are then
    // processed so that the heights are up to date when read.
    const auto wheel = [&](int notches) {
        const QPoint at = list->viewport()->rect().center();
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &event);
        QApplication::processEvents();
    };
    // Down: the header goes first, the list stays at its top.
    wheel(-1);
    // One notch moves the header by 60, and its box loses the same height, so the list gains the
    // room.
    EXPECT_EQ(box->offset(), 60);
    EXPECT_EQ(box->height(), full - 60);
    EXPECT_EQ(bar->value(), 0);
    // At most ten more notches, so a header that stops moving fails the check below instead of
    // looping for ever. The offset ends at the range even when that is no multiple of 60: a range
    // of 200 would go 60, 120, 180, 200.
    for (int i = 0; i < 10 && box->offset() < full; ++i) {
        wheel(-1);
    }
    EXPECT_EQ(box->offset(), full);
    EXPECT_EQ(box->height(), 0);
    wheel(-1);
    EXPECT_GT(bar->value(), 0);  // then the list scrolls
    // Up: the list back to its top first, then the header.
    const int collapsed = box->offset();
    // The list is not at its top yet, so this turn belongs to it and the header must stay
    // collapsed.
    wheel(1);
    EXPECT_EQ(box->offset(), collapsed);
    // Takes the list straight to its top, so the next notch up has nothing left to scroll there
    // and goes to the header.
    bar->setValue(0);
    wheel(1);
    EXPECT_EQ(box->offset(), full - 60);
    // More notches than needed, to show that the offset stops at 0 and does not go negative.
    for (int i = 0; i < 10; ++i) {
        wheel(1);
    }
    EXPECT_EQ(box->offset(), 0);
    EXPECT_EQ(box->height(), full);
}

// The charts tab makes its scroll area once its charts arrive; the wheel there moves the header first too.
TEST_F(PageTest, OnTheChartsTabTheHeaderScrollsAwayFirstToo) {
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(1);
    for (int i = 0; i < 10; ++i) {
        addCharge(2, 100 + i, utcNoon(2024, 3, 1).addSecs(i * 3600 * 12));
    }
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
    S::provide(&page, S::current());
    page.resize(420, 700);
    page.show();
    overviewSettle([&] { return page.controller()->charts().has_value(); });
    // Having the data does not mean the widgets for it are laid out, so this leaves time for the
    // scroll area to be made and get its range.
    overviewSettle([] { return false; }, 100);
    QAbstractScrollArea* charts = nullptr;
    // The page holds several scroll areas. The one wanted is visible and has a range to scroll,
    // and the assertion after the loop catches the case where none qualifies.
    for (QAbstractScrollArea* area : page.findChildren<QAbstractScrollArea*>()) {
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) {
            charts = area;
        }
    }
    ASSERT_NE(charts, nullptr);
    const QPoint at = charts->viewport()->rect().center();
    QWheelEvent event(at, charts->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(charts->viewport(), &event);
    QApplication::processEvents();
    EXPECT_EQ(page.headerBox()->offset(), 60);
    EXPECT_EQ(charts->verticalScrollBar()->value(), 0);
}

// Selects the tabs in turn and checks the underline's geometry: narrower than its tab, centred in
// it and on its bottom edge. The other tabs must have an empty rectangle, so no more than one
// underline is drawn.
TEST_F(PageTest, EveryTabHasItsUnderlineAsWideAsItsLabel) {
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
    S::provide(&page, S::current());
    page.resize(420, 700);
    page.show();
    QApplication::processEvents();
    StatisticsTabBar* tabs = page.tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(i);
        page.selectTab(i);
        const QRect line = tabs->indicatorRect(i);
        ASSERT_FALSE(line.isEmpty());
        EXPECT_LT(line.width(), tabs->tabRect(i).width());
        // One pixel of tolerance, because centres of odd and even widths round differently.
        EXPECT_NEAR(line.center().x(), tabs->tabRect(i).center().x(), 1);
        EXPECT_EQ(line.bottom(), tabs->tabRect(i).bottom());
        for (int other = 0; other < tabs->count(); ++other) {
            if (other != i) {
                EXPECT_TRUE(tabs->indicatorRect(other).isEmpty());
            }
        }
    }
    overviewSettle([] { return true; });
}

// Walks through the whole paging of 120 deleted charges: 50, a failed second page, 100 after the
// retry, 120 with nothing more to come, and back to 50 after a refresh.
TEST_F(PageTest, TheDeletedPageRefreshesWhenShownAndPagesByFiftyWithItsFooter) {
    std::vector<QString> guids;
    for (int i = 0; i < 120; ++i) {
        guids.push_back(addCharge(2, 100 + i, utcNoon(2024, 1, 1).addSecs(i * 3600)));
    }
    // The charges are first added as ordinary ones and then have their status changed on the
    // server, before the page exists to load them.
    world.server.edit([&](qbtest::ServerState& s) {
        for (auto& m : s.ledger(world.home)->messages) {
            if (m.isCharge()) {
                m.send["status"] = qbtest::message_status::deleted;
            }
        }
    });
    ChatroomDeletedItemsPage page(registryContext().families, registryContext().chat, world.home, nullptr);
    S::provide(&page, S::current());
    // Nothing has been loaded at this point, and the list view, page 0, is already chosen rather
    // than the empty view.
    EXPECT_EQ(page.list()->shownPage(), 0);
    page.resize(400, 700);
    page.show();
    overviewSettle([&] { return page.controller()->chargeList.has_value(); });
    ASSERT_EQ(page.list()->model()->rowCount(), 50);
    // The footer follows the last row: in sight once the list is scrolled to its end.
    RefreshFooter* footer = page.list()->footer();
    ASSERT_NE(footer, nullptr);
    QListView* view = page.list()->view();
    // In sight means visible, wholly inside the viewport, and not above the bottom of row 49, the
    // last row of the first page.
    const auto footerInSight = [&] {
        return footer->isVisible() && view->viewport()->rect().contains(footer->geometry()) &&
               footer->geometry().top() >= view->visualRect(page.list()->model()->index(49)).bottom();
    };
    EXPECT_FALSE(footerInSight());
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::inactive);

    // Scrolled to the end, the next page loads while the footer says so.
    world.server.failWithEnvelope("/accounting/item/list", 50001, "busy");
    // Reaching the end starts the next load at once: the footer is read as processing without any
    // wait in between. The failure must therefore be set before the scroll.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_TRUE(footerInSight());
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::processing);
    EXPECT_EQ(footer->stateText(), QStringLiteral("努力加载中..."));
    overviewSettle([&] { return page.list()->footerMode() != RefreshIndicatorMode::processing; });
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::failed);
    EXPECT_EQ(footer->stateText(), QStringLiteral("加载失败"));
    // A failed page leaves the rows already loaded in place.
    EXPECT_EQ(page.list()->model()->rowCount(), 50);

    world.server.clearFailures();
    // The retry asks for the page that failed, not the one after it, so the count goes from 50 to
    // 100.
    page.loadMore();
    overviewSettle([&] { return page.list()->model()->rowCount() > 50; });
    EXPECT_EQ(page.list()->model()->rowCount(), 100);
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::inactive);
    // The third page brings the last 20 charges, fewer than the 50 of a full page, and the result
    // becomes noMore.
    page.loadMore();
    overviewSettle([&] { return page.controller()->refreshResult() == RefreshResult::noMore; });
    EXPECT_EQ(page.list()->model()->rowCount(), 120);
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::noMore);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_TRUE(footerInSight());
    {
        // The footer was made under another language. Its text is worked out when asked for, so it
        // follows the language in force inside this block.
        LanguageScope english(QStringLiteral("en"));
        EXPECT_EQ(footer->stateText(), QStringLiteral("No more"));
    }
    world.server.http().clearRequests();
    page.loadMore();
    overviewSettle([] { return true; });
    EXPECT_EQ(sent("/accounting/item/list"), 0u);  // no more until the next refresh

    // A pull (from the top) starts the paging over.
    view->verticalScrollBar()->setValue(0);
    // The footer leaves noMore as soon as the refresh starts, before the answer is in. Afterwards
    // the rows are replaced by the first page, 50 in place of 120, not added to.
    page.refresher()->callRefresh();
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::inactive);
    overviewSettle([&] { return !page.refresher()->isRefreshing(); });
    EXPECT_EQ(page.list()->model()->rowCount(), 50);
}

// The ledger does have a charge, just not a deleted one. An answered but empty list gives
// chargeList a value, so the wait ends and the list switches to page 1, the empty view.
TEST_F(PageTest, ALedgerWithoutDeletedChargesShowsTheEmptyView) {
    addCharge(2, 100, utcNoon(2024, 3, 4));
    ChatroomDeletedItemsPage page(registryContext().families, registryContext().chat, world.home, nullptr);
    S::provide(&page, S::current());
    page.show();
    overviewSettle([&] { return page.controller()->chargeList.has_value(); });
    EXPECT_EQ(page.list()->shownPage(), 1);
}

}  // namespace
}  // namespace screen_test

namespace screen_test {
namespace {

struct PageLookTest : PageTest {
    // Set up and torn down once for the whole suite, so the tests in it share this state.
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    // Registers the application's bundled assets for as long as the fixture lives, so it is there
    // before a test body builds a page.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};

    // The statistics of home opened on `tab` as the route opens them, once its data is in; `then`
    // may move the page before the picture. The totals' titles show whole, nothing cut off.
    void shootTab(Look& look, int tab, const std::function<void(ChatroomStatisticsPage&)>& then = {}) {
        // Loads the messages of the language in force now. This comes before S::provide(), so that
        // the page and the texts checked at the end use the same ones.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
        S::provide(&page, S::current());
        page.resize(420, 820);
        page.show();
        overviewSettle([&] {
            return tab == 0 ? page.controller()->chargeList.has_value() : page.controller()->charts().has_value();
        });
        // Events are processed before the call so that positions and scroll ranges are final when
        // `then` uses them, and after it so that the picture shows the result.
        if (then) {
            QApplication::processEvents();
            then(page);
            QApplication::processEvents();
        }
        look.grab(&page);
        look.showsTexts({S::current()->expense(), S::current()->income()});
        look.nothingClipped();
    }
    // Expenses of 1250 + 4321 + 999 = 6570, or 65.70, and one income of 8000.00. Two charges share
    // 4 March, so one day of the list has both kinds.
    void seed() {
        addCharge(2, 1250, utcNoon(2024, 3, 4));
        addCharge(1, 800000, utcNoon(2024, 3, 4));
        addCharge(2, 4321, utcNoon(2024, 3, 12), "expense_food");
        addCharge(2, 999, utcNoon(2024, 3, 14));
    }
};

TEST_F(PageLookTest, EveryTabAndTheDeletedPage) {
    seed();
    ServiceRegistry::instance().find<ChatRoomDataManager>()->setActiveFamilyId(world.home);
    for (int tab = 0; tab < 3; ++tab) {
        client->chat->roomData().find(world.home)->setStatisticsTabIndex(tab);
        LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("tab%1").arg(tab),
                             [&](Look& look) { shootTab(look, tab); });
    }
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(0);
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("collapsed"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
        S::provide(&page, S::current());
        page.resize(420, 820);
        page.show();
        overviewSettle([&] { return page.controller()->chargeList.has_value(); });
        // Sets the offset to its full range directly, which collapses the header without a series
        // of wheel events.
        page.headerBox()->setOffset(page.headerBox()->range());
        QApplication::processEvents();
        look.grab(&page);
        // Collapsed: the header's sums are out of sight.
        look.lacksText(S::current()->expense());
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("header"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatroomStatisticsPage page(registryContext().families, registryContext().chat, home());
        S::provide(&page, S::current());
        page.resize(420, 820);
        page.show();
        // Only the header is pictured here, so the totals are enough and the list need not have
        // arrived.
        overviewSettle([&] { return page.controller()->statistics().has_value(); });
        // The range, date and filter are put on the controller directly, and header()->refresh()
        // then brings the header in line with them.
        page.controller()->rangeType = StatisticsRangeType::day;
        page.controller()->currentDate = QDateTime(QDate(2024, 3, 4), QTime(12, 0));
        // A filter of two conditions: the filter button in its badge "2".
        page.controller()->filter = StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
            b.members() = ImmutableList<qint64>{world.aliceMember};
            b.shop() = QStringLiteral("超市");
        });
        page.header()->refresh();
        clock.advance(300);  // the badge slides in
        QApplication::processEvents();
        look.grab(page.header());
        look.showsTexts({S::current()->expense(), S::current()->income(), QStringLiteral("2024/03/04")});
        // Looks for the badge's red inside the filter box, which shows that the badge was really
        // drawn there.
        look.hasColourIn(page.header()->filterBox(), QColor(0xF4, 0x43, 0x36));
        look.nothingClipped();
    });
    // Comes last because it turns the seeded charges into deleted ones, and the pictures above
    // need them as ordinary charges.
    world.server.edit([&](qbtest::ServerState& s) {
        for (auto& m : s.ledger(world.home)->messages) {
            if (m.isCharge()) {
                m.send["status"] = qbtest::message_status::deleted;
            }
        }
    });
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("deleted"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatroomDeletedItemsPage page(registryContext().families, registryContext().chat, world.home, nullptr);
        S::provide(&page, S::current());
        page.resize(420, 620);
        page.show();
        overviewSettle([&] { return page.controller()->chargeList.has_value(); });
        overviewSettle([] { return false; }, 300);
        look.grab(&page);
        look.showsText(S::current()->deletedCharges());
        look.nothingClipped();
    });
}

// A month long enough to scroll, with one big expense among small ones: the list's day headers
// beside the scroll bar, and the pie with thin slices and its legend.
TEST_F(PageLookTest, AScrollingListAndAPieWithThinSlices) {
    // The rent is 6500.00. The charges below add 12 * 9875 + 12 * 1200 + 90 = 132990, or 1329.90,
    // so the rent takes about 83 percent of the pie.
    addCharge(2, 650000, utcNoon(2024, 3, 1), "expense_housing_rent");
    const char* small[] = {"expense_food_lunch", "expense_transport_bus", "expense_food_snacks", "expense_fun_movie"};
    // Twelve days with two charges each. The indexes day % 4 and (day + 1) % 4 give a day two
    // different categories and share the charges out evenly, so each of the four gets a slice of
    // about 4 percent.
    for (int day = 2; day <= 13; ++day) {
        addCharge(2, 9875, utcNoon(2024, 3, day), small[day % 4]);
        addCharge(2, 1200 + day, utcNoon(2024, 3, day), small[(day + 1) % 4]);
    }
    ServiceRegistry::instance().find<ChatRoomDataManager>()->setActiveFamilyId(world.home);
    for (int tab = 0; tab < 2; ++tab) {
        client->chat->roomData().find(world.home)->setStatisticsTabIndex(tab);
        LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("crowded_tab%1").arg(tab), [&](Look& look) {
            shootTab(look, tab, [tab](ChatroomStatisticsPage& page) {
                // The charts: down to the first pie, past the time section.
                for (QScrollArea* area : page.findChildren<QScrollArea*>()) {
                    if (tab == 1 && area->isVisible() && area->verticalScrollBar()->maximum() > 0) {
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 4);
                    }
                }
            });
        });
    }
    client->chat->roomData().find(world.home)->setStatisticsTabIndex(0);
}

}  // namespace
}  // namespace screen_test
