// One statistics screen, one answer: what changes in place while the screen is open (Alice's own
// deletion from the list, Bob's charges, edits and deletions pushed on Alice's stream or caught up
// after it was away, the totals' failure during a network cut) leaves the rows, the day sums, the
// totals and the charts of the screen agreeing with each other and with what the server counts; the
// pages loaded afterwards join the rows without a charge missing or listed twice.

#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"

#include "app/page/widgets/network_status_views.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "app/page/chat_statistics/screen/statistics_tab_bar.h"
#include "app/utils/currency/format_money.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/utils/config/app_global_vars_base.h"
#include "tests/app/page/chat_statistics/screen/path_world.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

namespace screen_test {
namespace {

struct FollowTest : PathTest {
    // Alice's event stream, connected after the rooms' load as the application does it.
    std::unique_ptr<StreamWiring> stream;

    void connectAlice() {
        stream = std::make_unique<StreamWiring>(*client);
        // The clock stands still meanwhile: the chat's timer connects nothing before the load does.
        auto loading = StartedTask<ChatSyncResult<>>::start(client->chat->sync().loadRemote(true));
        ASSERT_TRUE(waitUntil([&] { return loading.done(); }, kPeerCapMs));
        ASSERT_TRUE(waitUntil([&] { return streamConnected(*stream->sse); }, kPeerCapMs));
    }
    // The screen of the home ledger with `args`, shown 420 x 800 and loaded.
    std::unique_ptr<ChatroomStatisticsPage> open(ChatroomStatisticsPage::Args args) {
        args.familyId = world.home;
        auto page = std::make_unique<ChatroomStatisticsPage>(registryContext().families, registryContext().chat, args);
        S::provide(page.get(), S::current());
        page->resize(420, 800);
        page->show();
        settle(*page);
        return page;
    }
    // The user scrolls the list to its end (turning the wheel on there when it is at its end
    // already); whether a page was asked, which has then come.
    bool scrollToItsEnd(ChatroomStatisticsPage& page) {
        QListView* view = page.list()->view();
        QScrollBar* bar = view->verticalScrollBar();
        flushEvents();
        const std::size_t asked = sent("/accounting/item/list");
        if (bar->value() < bar->maximum()) {
            bar->setValue(bar->maximum());
        } else {
            const QPoint at(100, view->viewport()->height() / 2);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        if (!waitUntil([&] { return sent("/accounting/item/list") > asked; }, 3000)) {
            return false;
        }
        overviewSettle([&] { return page.controller()->refreshResult() != RefreshResult::loading; });
        return true;
    }
    // Swipes the row of `guid` open and presses its Delete.
    void deleteFromItsRow(ChatroomStatisticsPage& page, const QString& guid) {
        ChatRoomStatisticsList* list = page.list();
        const int row = int(listedGuids(page).indexOf(guid));
        ASSERT_GE(row, 0);
        list->view()->scrollTo(list->model()->index(row));
        flushEvents();
        QWidget* rows = list->view()->viewport();
        const QRect rect = list->view()->visualRect(list->model()->index(row));
        const auto mouse = [&](QEvent::Type type, QPoint at) {
            QMouseEvent event(type, QPointF(at), QPointF(rows->mapToGlobal(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(rows, &event);
        };
        const QPoint from(300, rect.bottom() - 12);
        mouse(QEvent::MouseButtonPress, from);
        for (int step = 1; step <= 5; ++step) {
            mouse(QEvent::MouseMove, from - QPoint(30 * step, 0));
        }
        mouse(QEvent::MouseButtonRelease, from - QPoint(150, 0));
        ASSERT_EQ(list->card()->swipedRow(), row);
        const QPoint remove =
            StatisticalListItemCard::swipeButtons(rect, list->card()->headerHeight(row)).second.center();
        mouse(QEvent::MouseButtonPress, remove);
        mouse(QEvent::MouseButtonRelease, remove);
    }
    // The sums line of the day that `guid`'s row opens, as the row shows it.
    static QString daySumsOf(const ChatroomStatisticsPage& page, const QString& guid) {
        const int row = int(listedGuids(page).indexOf(guid));
        return row >= 0 && page.list()->model()->isFirstOfDay(row)
                   ? StatisticalListItemCard::daySumsText(page.list()->model()->daySums(row))
                   : QStringLiteral("(no day opens at %1)").arg(row);
    }
    // How the rows differ from the server's list: the missing charges, those listed twice or not
    // the server's, and the first place where the order differs.
    static std::string differences(const QStringList& rows, const std::vector<QString>& server) {
        std::string out = std::to_string(rows.size()) + " rows, the server " + std::to_string(server.size());
        for (const QString& guid : server) {
            if (!rows.contains(guid)) {
                out += "\n  missing " + guid.toStdString();
            }
        }
        for (const QString& guid : rows) {
            if (rows.count(guid) > 1 || std::find(server.begin(), server.end(), guid) == server.end()) {
                out += "\n  listed twice or not the server's " + guid.toStdString();
            }
        }
        for (std::size_t i = 0; i < std::min(server.size(), std::size_t(rows.size())); ++i) {
            if (rows.at(qsizetype(i)) != server[i]) {
                out += "\n  first out of order at " + std::to_string(i);
                break;
            }
        }
        return out;
    }
    static QString expense(qint64 cents) {
        return StatisticalListItemCard::daySumsText({{ChargeKind::expense, Money::fromUnits(cents, 2)}});
    }
    static QString total(const ChatroomStatisticsPage& page, qint64 cents) {
        return page.controller()->chatRoom->currencySymbol() + QLatin1Char(' ') +
               formatMoney(Money::fromUnits(cents, 2));
    }
};

// Four pages of "all" loaded; Alice deletes a charge from its row, Bob deletes another one loaded,
// sends one among those loaded and one older than all. Scrolled to its end the list is the
// server's: no charge missing, none twice, in its order; the footer says there is no more; the
// rows count what the totals count, and their day sums add up to the total.
TEST_F(FollowTest, PagesLoadedAfterChangesInPlaceJoinTheRowsWithoutAGapOrATwin) {
    std::vector<Stored> charges;
    for (int i = 0; i < 230; ++i) {
        charges.push_back(charge(i % 2 == 0 ? world.aliceMember : world.bobMember, 100 + i,
                                 utcNoon(2024, 1, 1).addSecs(6 * 3600 * i), "expense_food_breakfast"));
    }
    ASSERT_NO_FATAL_FAILURE(connectAlice());
    ChatroomStatisticsPage::Args args;
    args.dateRangeType = StatisticsRangeType::all;
    auto shown = open(args);
    ChatroomStatisticsPage& page = *shown;
    ChargeOverviewController& controller = *page.controller();
    for (int pages = 2; pages <= 4; ++pages) {
        ASSERT_TRUE(scrollToItsEnd(page)) << "page " << pages;
    }
    ASSERT_GE(controller.chargeList->size(), 200u);

    const QString alices = listedGuids(page).at(10);
    ASSERT_NO_FATAL_FAILURE(deleteFromItsRow(page, alices));
    ASSERT_TRUE(waitUntil([&] { return !listed(page, alices).has_value(); }, kPeerCapMs));
    const QString bobsGone = listedGuids(page).at(150);
    ASSERT_TRUE(bobDeletes(bobsGone));
    ASSERT_TRUE(waitUntil([&] { return !listed(page, bobsGone).has_value(); }, kPeerCapMs));
    // Between two loaded charges, and before the first charge of all.
    const QString among = bobSends(charges[0].guid, 777, utcNoon(2024, 1, 1).addSecs(6 * 3600 * 120 + 60));
    const QString older = bobSends(charges[0].guid, 888, utcNoon(2023, 12, 1));
    ASSERT_FALSE(among.isEmpty() || older.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return listed(page, among).has_value(); }, kPeerCapMs)) << "joins the loaded rows";
    ASSERT_TRUE(waitUntil([&] { return controller.statistics() && controller.statistics()->outRowCount() == 230; },
                          kPeerCapMs));
    EXPECT_FALSE(listed(page, older).has_value()) << "its page brings it";

    for (int pages = 0; pages < 6 && page.list()->footerMode() != RefreshIndicatorMode::noMore; ++pages) {
        ASSERT_TRUE(scrollToItsEnd(page));
    }
    EXPECT_EQ(page.list()->footerMode(), RefreshIndicatorMode::noMore);
    const std::vector<QString> server = serverAllTime();
    const QStringList rows = listedGuids(page);
    EXPECT_TRUE(rows == QStringList(server.begin(), server.end())) << differences(rows, server);
    EXPECT_EQ(controller.statistics()->outRowCount(), qint64(rows.size()));
    Money daySums;
    for (int row = 0; row < page.list()->model()->rowCount(); ++row) {
        if (page.list()->model()->isFirstOfDay(row)) {
            daySums += page.list()->model()->daySums(row).at(ChargeKind::expense);
        }
    }
    EXPECT_EQ(daySums, controller.statistics()->outTotalMoney());
}

// A month with the filter "Money >= 30": Bob changes a listed 33 to 20, and a 20 of the same day to
// 35, both pushed to Alice; then, while Alice's stream is away and the server replays nothing on its
// return, he changes the listed 45 to 10, which her catch-up brings as the edit's notice. Each time
// the rows, the day's sums and the totals say the same.
TEST_F(FollowTest, AFilteredListTakesInAndLetsGoOfChargesEditedAcrossItsFilter) {
    const QDateTime fifth = utcNoon(2024, 2, 5);
    const Stored a = charge(world.bobMember, 3300, fifth, "expense_food_breakfast");
    const Stored b = charge(world.bobMember, 4500, fifth.addSecs(3600), "expense_food_lunch");
    const Stored c = charge(world.bobMember, 2000, fifth.addSecs(7200), "expense_food_lunch");
    const Stored d = charge(world.bobMember, 5000, utcNoon(2024, 2, 6), "expense_food_breakfast");
    // A page of newer messages: the room loads those, not Bob's charges.
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 25; ++i) {
            s.addText(world.home, world.aliceMember, "hello", utcNoon(2024, 3, 1).addSecs(60 * i));
        }
        return 0;
    });
    ASSERT_NO_FATAL_FAILURE(connectAlice());
    ChatroomStatisticsPage::Args args;
    args.currentDate = QDateTime(QDate(2024, 2, 10), QTime(12, 0));
    args.dateRangeType = StatisticsRangeType::month;
    args.filter = StatisticsFilterData([](StatisticsFilterDataBuilder& f) { f.minMoney() = Money(30); });
    auto shown = open(args);
    ChatroomStatisticsPage& page = *shown;
    ASSERT_EQ(listedGuids(page), (QStringList{d.guid, b.guid, a.guid}));
    ASSERT_FALSE(client->message(world.home, a.guid)) << "the room has not loaded them";
    EXPECT_EQ(daySumsOf(page, b.guid), expense(7800));
    EXPECT_EQ(page.header()->expenseMoney(), total(page, 12800));

    struct Step {
        const char* what;
        QString guid;
        qint64 cents;
        QStringList rows;
        QString firstOfFifth;
        qint64 fifth;
        qint64 total;
        bool away;
    };
    const std::vector<Step> steps{
        {"a 33 changed to 20 leaves", a.guid, 2000, {d.guid, b.guid}, b.guid, 4500, 9500, false},
        {"a 20 changed to 35 joins", c.guid, 3500, {d.guid, c.guid, b.guid}, c.guid, 8000, 13000, false},
        {"a 45 changed to 10, caught up, leaves", b.guid, 1000, {d.guid, c.guid}, c.guid, 3500, 8500, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.away) {
            stream->sse->disconnect();
            world.server.setReplayOnConnect(false);
        }
        ASSERT_TRUE(bobChanges(step.guid, [&](ChatMessageChargeItemBuilder& c) {
            c.chargeMoney() = Money::fromUnits(step.cents, 2);
        }));
        if (step.away) {
            runTask(stream->sse->connect(true));
            ASSERT_TRUE(waitUntil([&] { return streamConnected(*stream->sse); }, kPeerCapMs));
        }
        EXPECT_TRUE(waitUntil([&] { return listedGuids(page) == step.rows; }, kPeerCapMs))
            << listedGuids(page).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(waitUntil([&] { return page.header()->expenseMoney() == total(page, step.total); }, kPeerCapMs))
            << page.header()->expenseMoney().toStdString();
        EXPECT_EQ(daySumsOf(page, step.firstOfFifth), expense(step.fifth));
        EXPECT_EQ(page.list()->model()->rowCount(), step.rows.size());
    }
}

// On the charts tab, Bob's new charge of the month reaches the charts as it reaches the totals above
// them: the day chart's expense adds up to the expense total.
TEST_F(FollowTest, TheChartsFollowAnotherMembersChargeAsTheTotalsAboveThemDo) {
    const Stored first = charge(world.aliceMember, 1250, utcNoon(2024, 3, 4), "expense_food_breakfast");
    charge(world.bobMember, 800, utcNoon(2024, 3, 6), "expense_food_lunch");
    ASSERT_NO_FATAL_FAILURE(connectAlice());
    auto shown = open({});
    ChatroomStatisticsPage& page = *shown;
    ChargeOverviewController& controller = *page.controller();
    QTest::mouseClick(page.tabBar(), Qt::LeftButton, {}, page.tabBar()->tabRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return controller.charts().has_value(); }, kPeerCapMs));
    const auto chartedExpense = [&] {
        Money sum;
        for (const auto& day : controller.charts()->byDayList().value_or(ImmutableList<ChargeOverviewResponseChartsDay>{})) {
            sum += day.outTotalMoney().value_or(Money());
        }
        return sum;
    };
    ASSERT_EQ(chartedExpense(), Money::fromUnits(2050, 2));
    // The charts read further down.
    const auto shownColumn = [&]() -> QAbstractScrollArea* {
        for (auto* area : page.findChild<ChatRoomStatisticsCharts*>()->findChildren<QAbstractScrollArea*>()) {
            if (area->isVisible() && area->parentWidget() == page.findChild<ChatRoomStatisticsCharts*>()) {
                return area;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return shownColumn() && shownColumn()->verticalScrollBar()->maximum() > 200; }));
    shownColumn()->verticalScrollBar()->setValue(200);

    ASSERT_FALSE(bobSends(first.guid, 1234, utcNoon(2024, 3, 10)).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page.header()->expenseMoney() == total(page, 3284); }, kPeerCapMs));
    EXPECT_TRUE(waitUntil([&] { return controller.charts() && chartedExpense() == Money::fromUnits(3284, 2); },
                          kPeerCapMs))
        << "the charts say " << chartedExpense().toFixed(2).toStdString();
    EXPECT_EQ(page.currentTab(), 1);
    EXPECT_TRUE(waitUntil([&] { return shownColumn() && shownColumn()->verticalScrollBar()->value() == 200; }))
        << "the charts keep the place read";
}

// Opened while the network is cut: the totals do not come, the list does. The screen's result is
// the list's (no error mark over rows that loaded), and once the network is back (Alice's stream
// connects again) the totals are asked again and shown.
TEST_F(FollowTest, TotalsThatFailedDuringACutComeWithTheNetworksReturn) {
    charge(world.aliceMember, 1250, utcNoon(2024, 3, 4), "expense_food_breakfast");
    charge(world.aliceMember, 800, utcNoon(2024, 3, 6), "expense_food_lunch");
    ASSERT_NO_FATAL_FAILURE(connectAlice());
    // Whatever happens below, later tests find the network as it was.
    const std::shared_ptr<void> restore(nullptr, [](void*) { AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready); });
    // The cut: the stream is gone and cannot come back, the totals' request does not get through.
    stream->sse->disconnect();
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    world.server.dropConnections(qbtest::LoopbackServer::kEventStreamPath);
    world.server.dropConnections("/accounting/item/stats");
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, {.familyId = world.home});
    S::provide(&page, S::current());
    page.resize(420, 800);
    page.show();
    // The totals' request is sent again once a second later (time runs until then), and fails again.
    ASSERT_TRUE(waitUntil([&] {
        if (sent("/accounting/item/stats") < 2) {
            clock.advance(100);
        }
        return page.controller()->refreshResult() != RefreshResult::loading &&
               page.controller()->refreshResult() != RefreshResult::unknown;
    }, kPeerCapMs));
    ASSERT_EQ(page.list()->model()->rowCount(), 2);
    auto* mark = page.findChild<RefreshResultIcon*>();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(page.header()->expenseMoney(), page.controller()->chatRoom->currencySymbol() + QStringLiteral(" -"));
    EXPECT_NE(mark->shows(), NetworkStatusIcon::Shows::error) << "the rows loaded";

    world.server.clearFailures();
    runTask(stream->sse->connect(true));
    ASSERT_TRUE(waitUntil([&] { return streamConnected(*stream->sse); }, kPeerCapMs));
    EXPECT_TRUE(waitUntil([&] { return page.header()->expenseMoney() == total(page, 2050); }, kPeerCapMs))
        << page.header()->expenseMoney().toStdString();
    EXPECT_EQ(page.header()->expenseLabel(), QStringLiteral("支出 2"));
    EXPECT_NE(mark->shows(), NetworkStatusIcon::Shows::error);
}

// A wheel turn up at the top of the list reloads it; its last notch, coming while the header still
// shows the reload's end, reloads nothing more.
TEST_F(FollowTest, AWheelTurnAtTheTopReloadsOnce) {
    auto shown = threeChargesShown();
    ChatroomStatisticsPage& page = *shown;
    QListView* list = page.list()->view();
    const QPoint at(100, 40);
    const auto notch = [&] {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    };
    const std::size_t before = sent("/accounting/item/list");
    for (int i = 0; i < 4; ++i) {
        notch();
    }
    clock.advance(PullToRefresh::kWheelSettleMs + 10);
    ASSERT_TRUE(waitUntil([&] { return sent("/accounting/item/list") == before + 1 && !page.refresher()->isRefreshing(); }))
        << "the turn reloads";
    ASSERT_GT(page.refresher()->pullDistance(), 0) << "the header shows how the reload went";

    notch();
    clock.advance(PullToRefresh::kWheelSettleMs + 10);
    overviewSettle([&] { return sent("/accounting/item/list") > before + 1; }, 500);
    EXPECT_EQ(sent("/accounting/item/list"), before + 1) << "the turn's last notch reloads again";
}

}  // namespace
}  // namespace screen_test
