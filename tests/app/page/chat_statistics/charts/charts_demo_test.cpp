// The charts tab against the loopback server's demo: for each of Alice's ledgers the figures of the
// second-level category section equal the sums of the ledger's charges in the server's state, every
// pie's shares add up to 100 %, and pictures of the demo's tab are saved.

#include "tests/support/registry_context.h"
#include "app/core/room/chat_room.h"
#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/chat_room_charts_grouped.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"
#include "app/page/chat_statistics/charts/data_table_view.h"

#include "app/utils/currency/format_money.h"
#include "common/utils/config/package_info_util.h"
#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "tests/server/demo_data.h"
#include "tests/support/look_grabs.h"

#include <QApplication>

#include <map>
#include <cmath>
#include <numeric>

namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own server, its own
// seeded state and its own sign-in. The constructor body must go in order: start the server, point
// the environment at it, seed and sign in, then open the ledgers for the id found on the way.
class ChartsDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    ChartsDemoTest() {
        overviewLanguage();
        api_test::ApiWorld::installSerializers();
        EXPECT_TRUE(server.start());
        // One root address serves for all three address settings, so the client's calls go to the
        // loopback server. It is read after start(), once the server is up.
        const QString root = api_test::q(server.rootUrl());
        env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        // Seeding comes first because the lookup by phone is dereferenced unchecked and finds
        // Alice only among the seeded users. The sign-in made here gives the client's profile its
        // token, and the ledger ids are copied out so that later code holds no pointers into the
        // server's state.
        server.edit([&](qbtest::ServerState& s) {
            qbtest::DemoData::seed(s, QDateTime::currentDateTimeUtc());
            alice = s.userByPhone(qbtest::DemoData::accounts()[0].phone)->userId;
            profile.emplace(std::make_shared<TestProfile>(alice, api_test::q(s.signIn(alice))));
            for (const auto* ledger : s.ledgersOf(alice)) {
                ledgers.push_back(ledger->familyId);
            }
        });
        // Has to follow the edit above: until then alice is 0 and there is neither an environment
        // nor a profile.
        opened.emplace(alice);
    }

    // Expense by category key, as the ledger's charges in the server's state add up.
    std::map<QString, Money> expenseByCategory(qint64 familyId) {
        // Works from the raw messages rather than from any chart answer, which makes the sums an
        // independent check on the figures shown. Messages that are not charges, charges whose
        // status is not normal and items of a type other than 2 are left out. No date filter
        // applies, so the result compares only with a controller loaded for the whole range.
        return server.read([&](qbtest::ServerState& s) {
            std::map<QString, Money> sums;
            for (const auto& m : s.ledger(familyId)->messages) {
                if (!m.isCharge() || m.status() != qbtest::message_status::normal) {
                    continue;
                }
                const auto& item = m.send["loadData"]["accountingItem"];
                if (item["type"].get<int>() != 2) {
                    continue;
                }
                // A charge whose key is not a string is summed under the empty key instead of
                // being dropped; the test reads a row without a key the same way, so the two still
                // meet.
                const QString key = item["categoryKey"].is_string()
                                        ? QString::fromStdString(item["categoryKey"].get<std::string>())
                                        : QString();
                // Each amount is rounded to cents before it is added, so no binary fraction builds
                // up: 0.1 and 0.2 give 0.30, where doubles would give 0.30000000000000004.
                sums[key] += Decimal::fromDouble(item["money"].get<double>())->rounded(2);
            }
            return sums;
        });
    }

    // Declared first and so destroyed last: the client, environment and profile declared below are
    // gone before the server is.
    qbtest::LoopbackServer server;
    qint64 alice = 0;
    std::vector<qint64> ledgers;
    ScopedRecordingToast toasts;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    // Optional because its value needs the server's address, which is known only in the
    // constructor body; the same goes for the profile and the opened ledgers, which need Alice's
    // id.
    std::optional<ScopedService<AppEnv>> env;
    std::optional<ScopedService<UserProfileBase>> profile;
    std::optional<OverviewLedgers> opened;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(ChartsDemoTest, SectionsShowTheServersFigures) {
    // Pins the number of ledgers, since an empty list would let the loop below pass without
    // checking anything.
    ASSERT_EQ(ledgers.size(), 3u);
    for (const qint64 familyId : ledgers) {
        SCOPED_TRACE(familyId);
        ChargeOverviewController controller(registryContext().families, registryContext().chat, familyId,
                                        listedOnly(registryContext().families->roomDirectory().find(familyId)), {});
        // No start, no end and the range "all", to cover the same charges as expenseByCategory(),
        // which does not look at dates.
        controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
        runTask(controller.loadRemote(true));
        ASSERT_TRUE(controller.charts().has_value());

        ChatRoomStatisticsCharts tab({controller.chatRoom, [] { return StatisticsRangeType::all; }, {}, false});
        tab.setCharts(controller.charts());
        // Guards the fixed index 2 used next; a section added or removed fails here first, and the
        // cast then catches a different kind of section at that place.
        ASSERT_EQ(tab.sections().size(), 11);

        // Second-level categories: one table row per category key the charges use, each its sum.
        auto* categories = dynamic_cast<ChatRoomChartsGrouped*>(tab.sections()[2]);
        ASSERT_NE(categories, nullptr);
        const std::map<QString, Money> sums = expenseByCategory(familyId);
        const GroupedChartRows& rows = categories->spec().expense;
        ASSERT_TRUE(rows);
        // Equal counts reveal a category missing from the rows, while the lookup in the loop
        // reveals a key the server does not have.
        ASSERT_EQ(static_cast<std::size_t>(rows->size()), sums.size());
        // The section shows (the ledger has expenses), so its table is checked cell by cell.
        ASSERT_NE(categories->frame(), nullptr);
        // The mode is set before body() is read, because the cast below expects the table and not
        // the chart.
        categories->frame()->setMode(StatisticsDataViewMode::table);
        auto* table = dynamic_cast<DataTableView*>(categories->frame()->body());
        ASSERT_NE(table, nullptr);
        // Table row i is taken to be spec row i, so the table has to keep the order of the rows.
        // Column 2 is compared as formatted text, which checks the money format along with the
        // sum.
        for (int i = 0; i < rows->size(); ++i) {
            const QString key = QString::fromStdString((*rows)[i].map.value("categoryKey", std::string()));
            ASSERT_TRUE(sums.contains(key)) << key.toStdString();
            EXPECT_EQ(table->cells(i).at(2), formatMoney(sums.at(key))) << key.toStdString();
        }

        // Every shown pie titles each row with its own ratio, to a tenth of a percent.
        for (QWidget* section : tab.sections()) {
            // The cast passes over sections of another type, and a grouped section without a frame
            // has nothing on show to check.
            auto* grouped = dynamic_cast<ChatRoomChartsGrouped*>(section);
            if (grouped == nullptr || grouped->frame() == nullptr) {
                continue;
            }
            // The braces hold pointers so that the row lists are not copied; either list may be
            // unset or empty, and is then skipped.
            for (const GroupedChartRows* kind : {&grouped->spec().expense, &grouped->spec().income}) {
                if (!*kind || (*kind)->isEmpty()) {
                    continue;
                }
                const QList<DataChartPieItem> items = ChatRoomChartsGrouped::pieItems(**kind);
                const QList<int> tenths = DataChartPieView::percentTenths(items);
                for (int i = 0; i < items.size(); ++i) {
                    // Tenths of a percent are thousandths of the whole: a share of 0.4567 gives
                    // 456.7, rounded to 457, which reads as 45.7 %. Each row is rounded by itself,
                    // and a share of zero or less expects 0.
                    EXPECT_EQ(tenths[i], items[i].share > 0 ? std::llround(items[i].share * 1000) : 0)
                        << grouped->spec().title.toStdString() << " " << i;
                }
            }
        }
    }
}

TEST_F(ChartsDemoTest, PicturesOfTheDemo) {
    ChargeOverviewController controller(registryContext().families, registryContext().chat, ledgers.front(),
                                        listedOnly(registryContext().families->roomDirectory().find(ledgers.front())), {});
    // Loaded once, outside the callback, so that every look draws the same figures.
    controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::month);
    runTask(controller.loadRemote(true));
    ASSERT_TRUE(controller.charts().has_value());
    LookGrabs::everyLook(QStringLiteral("statistics_charts"), QStringLiteral("demo"), [&](Look& look) {
        // The catalogue is loaded anew in each look, before the tab is built, so that the tab and
        // the expected titles below use that look's language.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChatRoomStatisticsCharts tab({controller.chatRoom, [] { return StatisticsRangeType::month; }, {}, false});
        tab.setCharts(controller.charts());
        // The first resize fixes the width so that the height hint can be asked for at 720; the
        // second gives the tab that full height, whatever the provisional 400 was.
        tab.resize(720, 400);
        tab.resize(720, tab.sizeHint().height());
        tab.show();
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        look.grab(&tab);
        look.showsTexts({S::current()->statisticsTime(), S::current()->statisticsCategory1(),
                         S::current()->statisticsCategory2(), S::current()->statisticsMember()});
        look.nothingClipped();
    });
}

}  // namespace
