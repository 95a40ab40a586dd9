// The demo a person runs the application against: for each of Alice's ledgers, the totals the
// controller loads equal, to the cent, the sums of the ledger's charges in the server's state, and
// the sums of the charge list it loaded, day group by day group.

#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "common/utils/datetime/date_time_helper.h"
#include "tests/server/demo_data.h"

namespace {

struct KindSums {
    Money expense;
    Money income;
    qint64 count = 0;
};

class OverviewDemoTest : public ::testing::Test {
protected:
    OverviewDemoTest() {
        overviewLanguage();
        api_test::ApiWorld::installSerializers();
        EXPECT_TRUE(server.start());
        const QString root = api_test::q(server.rootUrl());
        env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        server.edit([&](qbtest::ServerState& s) {
            qbtest::DemoData::seed(s, QDateTime::currentDateTimeUtc());
            alice = s.userByPhone(qbtest::DemoData::accounts()[0].phone)->userId;
            profile.emplace(std::make_shared<TestProfile>(alice, api_test::q(s.signIn(alice))));
            for (const auto* ledger : s.ledgersOf(alice)) {
                ledgers.push_back(ledger->familyId);
            }
        });
        opened.emplace(alice);
    }

    // The ledger's charges as the server keeps them, each amount read as the decimal it was sent as.
    KindSums stateSums(qint64 familyId) {
        return server.read([&](qbtest::ServerState& s) {
            KindSums sums;
            for (const auto& m : s.ledger(familyId)->messages) {
                if (!m.isCharge() || m.status() != qbtest::message_status::normal) {
                    continue;
                }
                const auto& item = m.send["loadData"]["accountingItem"];
                const Money money = Decimal::fromDouble(item["money"].get<double>())->rounded(2);
                (item["type"].get<int>() == 1 ? sums.income : sums.expense) += money;
                ++sums.count;
            }
            return sums;
        });
    }

    // The loaded list walked in day groups with the controller's own day sums.
    static KindSums listSums(const ChargeOverviewController& controller) {
        KindSums sums;
        const auto& list = *controller.chargeList;
        int day = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int next =
                DateTimeHelper::intDate(ChatMessageChargeItemExtension::chargeLocalTime(*list[i].chargeItem()));
            ++sums.count;
            if (next == day) {
                continue;
            }
            day = next;
            const auto group = controller.sumByChargeKind(static_cast<int>(i), day);
            sums.expense += group.at(ChargeKind::expense);
            if (group.contains(ChargeKind::income)) {
                sums.income += group.at(ChargeKind::income);
            }
        }
        return sums;
    }

    qbtest::LoopbackServer server;
    qint64 alice = 0;
    std::vector<qint64> ledgers;
    ScopedRecordingToast toasts;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    std::optional<ScopedService<AppEnv>> env;
    std::optional<ScopedService<UserProfileBase>> profile;
    std::optional<OverviewLedgers> opened;
};

TEST_F(OverviewDemoTest, TotalsEqualTheSumsOfTheChargesToTheCent) {
    ASSERT_EQ(ledgers.size(), 3u);
    for (const qint64 familyId : ledgers) {
        SCOPED_TRACE(familyId);
        ChargeOverviewController::Options wholeRange;
        wholeRange.pageSize = 100000;
        ChargeOverviewController controller(familyId, {}, wholeRange);
        ASSERT_NE(controller.chatRoom, nullptr);
        controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
        runTask(controller.loadRemote(true));
        ASSERT_TRUE(controller.statistics().has_value());
        const auto& totals = *controller.statistics();

        const KindSums state = stateSums(familyId);
        EXPECT_GT(state.count, 0);
        EXPECT_EQ(totals.outTotalMoney(), state.expense);
        EXPECT_EQ(totals.inTotalMoney(), state.income);
        EXPECT_EQ(*totals.outRowCount() + *totals.inRowCount(), state.count);

        const KindSums listed = listSums(controller);
        EXPECT_EQ(listed.expense, state.expense);
        EXPECT_EQ(listed.income, state.income);
        EXPECT_EQ(listed.count, state.count);

        // This month alone: the totals are the sums of the month's list.
        controller.rangeType = StatisticsRangeType::month;
        controller.displayDate(StatisticsPageOperateType::none);
        runTask(controller.loadRemote(true));
        const KindSums month = listSums(controller);
        EXPECT_EQ(controller.statistics()->outTotalMoney(), month.expense);
        EXPECT_EQ(controller.statistics()->inTotalMoney(), month.income);
    }
}

}  // namespace
