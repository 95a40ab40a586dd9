// The loopback server's statistics, charts and charge lists, summed from the stored charges.

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "tests/server_tests/loopback_server_fixture.h"

#include <gtest/gtest.h>

#include <map>

// Seeds ledgers with charges of known cents and checks that the statistics, chart and list
// endpoints answer sums that can be worked out by hand. Both tests write through server.edit,
// straight into the server's state, and read back over HTTP through the fixture's client. In the
// seeds kind 2 is money going out and kind 1 money coming in, amounts are in cents, and times are
// UTC while days are counted in UTC+8. Changing one seed shifts the totals, row counts, shares and
// days expected further down.
TEST_F(LoopbackServerTest, StatisticsOfAFixtureLedgerAreExactToTheCent) {
    const qint64 ledger = server.edit([&](ServerState& s) {
        const qint64 id = s.addLedger("Sums", "CNY", alice.userId, "A");
        const qint64 a = s.memberIdOf(id, alice.userId);
        const qint64 b = s.addMember(id, "B", bob.userId);
        const qint64 kid = s.addMember(id, "K");
        // 0.10 + 0.20 + 0.70 is 0.9999999999999999 when summed as doubles; here it must be 1.00.
        s.addCharge(id, a, ChargeSeed::of(2, 10, "expense_food_breakfast", utc(2024, 3, 4, 1), {a, b, kid}));
        s.addCharge(id, a, ChargeSeed::of(2, 20, "expense_food_lunch", utc(2024, 3, 4, 4), {a}));
        s.addCharge(id, b, ChargeSeed::of(2, 70, "expense_transport_taxi", utc(2024, 3, 5, 2)));
        // Here b is only the payer. The member list is empty, so the chart by member books the
        // amount under member 0 and not under b.
        s.addCharge(id, b, ChargeSeed::of(2, 1234567, "expense_shopping_digital", utc(2024, 3, 20, 8), {}, b));
        s.addCharge(id, a, ChargeSeed::of(1, 100001, "income_salary_wage", utc(2024, 3, 10, 1), {a}));
        s.addCharge(id, a, ChargeSeed::of(1, 9, "income_investment_interest", utc(2024, 3, 31, 16, 30)));  // 1 April in UTC+8
        // A deleted charge stays stored with a changed status. Were this one still counted, money
        // out in March would be 12446.66 instead of 12346.67.
        const qint64 removed = s.addCharge(id, a, ChargeSeed::of(2, 9999, "expense_food_dinner", utc(2024, 3, 6)));
        s.ledger(id)->message(removed)->send["status"] = qbtest::message_status::deleted;
        return id;
    });
    const qint64 a = server.read([&](ServerState& s) { return s.memberIdOf(ledger, alice.userId); });
    const qint64 b = server.read([&](ServerState& s) { return s.memberIdOf(ledger, bob.userId); });

    const Json march{{"familyId", ledger}, {"dateRangeType", 4}, {"dateRange", "2024/03/01-2024/03/31"}};
    const auto stats =
        ChargeOverviewResponseStatistics::fromMap(dataOf(client->get(QStringLiteral("/accounting/item/stats"), march)));
    // 0.10 + 0.20 + 0.70 + 12345.67 = 12346.67 in four rows. The interest falls on 1 April in
    // UTC+8, which leaves the salary as the only income of March.
    EXPECT_EQ(stats.outTotalMoney(), cents(1234667));
    EXPECT_EQ(stats.outRowCount(), 4);
    EXPECT_EQ(stats.inTotalMoney(), cents(100001));
    EXPECT_EQ(stats.inRowCount(), 1);
    EXPECT_EQ(stats.balanceTotalMoney(), cents(-1134666));
    // The start and end are the times of the first and last charge counted, not the limits asked
    // for: 01:00 UTC on 4 March reads 09:00, and 08:00 UTC on 20 March reads 16:00.
    EXPECT_EQ(stats.itemDateRangeStart(), QStringLiteral("2024/03/04 09:00:00"));
    EXPECT_EQ(stats.itemDateRangeEnd(), QStringLiteral("2024/03/20 16:00:00"));

    const Json all{{"familyId", ledger}, {"dateRangeType", 0}, {"dateRange", ""}};
    const Json allStats = dataOf(client->get(QStringLiteral("/accounting/item/stats"), all));
    // Without a range the interest counts too: 1000.01 + 0.09 = 1000.10, and 1000.10 - 12346.67 =
    // -11346.57.
    EXPECT_EQ(allStats["inTotalMoney"], 1000.10);
    EXPECT_EQ(allStats["balanceTotalMoney"], -11346.57);

    Json filtered = all;
    // The lower limit is inclusive: the charge of 0.20 stays while 0.10 drops out. 12345.67 is
    // above the upper limit, so 0.20 + 0.70 = 0.90 remains in two rows.
    filtered["minMoney"] = "0.2";
    filtered["maxMoney"] = "1.0";
    filtered["chargeKind"] = "2";
    const Json small = dataOf(client->get(QStringLiteral("/accounting/item/stats"), filtered));
    EXPECT_EQ(small["outTotalMoney"], 0.9);
    EXPECT_EQ(small["outRowCount"], 2);

    const auto charts = ChargeOverviewResponseCharts::fromMap(dataOf(client->get(
        QStringLiteral("/accounting/item/chart"),
        Json{{"familyId", ledger}, {"dateRangeType", 4}, {"dateRange", "2024/03/01-2024/03/31"}, {"timeZone", 8}})));
    ASSERT_TRUE(charts.byCategoryOutList().has_value());
    std::map<QString, Money> byBig;
    for (const auto& row : *charts.byCategoryOutList()) {
        byBig[*row.categoryKey()] = *row.totalMoney();
    }
    // Breakfast and lunch are rolled up into their parent category: 0.10 + 0.20 = 0.30.
    EXPECT_EQ(byBig, (std::map<QString, Money>{
                         {"expense_food", cents(30)}, {"expense_transport", cents(70)}, {"expense_shopping", cents(1234567)}}));
    // 0.10 for three members is 0.04, 0.03 and 0.03; charges for nobody in particular are member 0.
    std::map<qint64, Money> byMember;
    for (const auto& row : *charts.byMemberOutList()) {
        byMember[*row.memId()] = *row.totalMoney();
    }
    // Member a has 0.04 of the breakfast, with the odd cent, plus the lunch of 0.20. Member 0 has
    // 0.70 + 12345.67 = 12346.37. With 0.03 each for b and the third member the shares come to
    // 12346.67 again, so splitting loses no cent.
    EXPECT_EQ(byMember[a], cents(24));
    EXPECT_EQ(byMember[b], cents(3));
    EXPECT_EQ(byMember[0], cents(1234637));
    std::map<QString, std::pair<Money, Money>> byDay;
    for (const auto& row : *charts.byDayList()) {
        byDay[*row.date()] = {*row.inTotalMoney(), *row.outTotalMoney()};
    }
    EXPECT_EQ(byDay[QStringLiteral("2024/03/04")], std::make_pair(Money(0), cents(30)));
    // Only days with counted charges have a row: 4, 5, 10 and 20 March. The lookup above must name
    // one of them, because operator[] adds an entry for a missing day and would change this size.
    EXPECT_EQ(byDay.size(), 4u);
    Decimal ratios;
    for (const auto& row : *charts.byCategoryOutList()) {
        ratios += *row.ratio();
    }
    // A ratio is a quotient and may be rounded, so the sum gets a tolerance that the money checks
    // do without.
    EXPECT_NEAR(ratios.toDouble(), 1.0, 1e-12);

    // The list: newest first, paged; the deleted charge only under its own status.
    const Json page = dataOf(
        client->get(QStringLiteral("/accounting/item/list"),
                    Json{{"familyId", ledger}, {"dateRangeType", 0}, {"dateRange", ""}, {"offset", 1}, {"size", 4}}));
    // Six charges are not deleted, so a page of four is full. Offset 1 starts at the newest one,
    // the interest, followed by the purchase of 20 March.
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0]["loadData"]["accountingItem"]["money"], 0.09);
    EXPECT_EQ(page[1]["loadData"]["accountingItem"]["money"], 12345.67);
    const Json deleted = dataOf(client->get(QStringLiteral("/accounting/item/list"), Json{{"familyId", ledger},
                                                                                          {"status", 99},
                                                                                          {"dateRangeType", 0},
                                                                                          {"dateRange", ""},
                                                                                          {"offset", 1},
                                                                                          {"size", 50}}));
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["status"], 99);
}

// The charts' payer and share rows open the charges they were summed from: a drill-down on a row
// answers exactly that row's total, member 0 standing for charges for nobody in particular and
// cashier -111 for charges that have a payer or receiver.
TEST_F(LoopbackServerTest, DrillDownMarkersSelectTheChargesOfTheirChartRow) {
    const qint64 ledger = family;
    const qint64 a = aliceMem;
    const qint64 b = bobMem;
    server.edit([&](ServerState& s) {
        // The amounts all differ, so a charge picked wrongly shows in the sum. Money out is 10 +
        // 20 + 30 + 4 = 64, money in is 5 + 6 = 11.
        s.addCharge(ledger, a, ChargeSeed::of(2, 1000, "expense_food_lunch", utc(2024, 3, 2), {a, b}, a));
        s.addCharge(ledger, a, ChargeSeed::of(2, 2000, "expense_food_lunch", utc(2024, 3, 3), {}, b));
        s.addCharge(ledger, b, ChargeSeed::of(2, 3000, "expense_food_lunch", utc(2024, 3, 4)));
        s.addCharge(ledger, b, ChargeSeed::of(2, 400, "expense_food_lunch", utc(2024, 3, 5), {b}));
        s.addCharge(ledger, b, ChargeSeed::of(1, 500, "income_salary_wage", utc(2024, 3, 6), {}, a));
        s.addCharge(ledger, a, ChargeSeed::of(1, 600, "income_salary_wage", utc(2024, 3, 7), {kidMem}));
    });
    const Json march{{"familyId", ledger}, {"dateRangeType", 4}, {"dateRange", "2024/03/01-2024/03/31"}};
    auto outTotal = [&](const Json& filter) {
        // Each call starts from a fresh copy of the March query, so the filter of one case does
        // not leak into the next.
        Json params = march;
        params.update(filter);
        const Json stats = dataOf(client->get(QStringLiteral("/accounting/item/stats"), params));
        return std::make_pair(stats["outTotalMoney"].get<double>(), stats["inTotalMoney"].get<double>());
    };
    const std::string ids = std::to_string(a) + "," + std::to_string(b);
    struct Case {
        const char* what;
        Json filter;
        double out;
        double in;
    };
    // A member filter selects whole charges, not shares, and counts a charge once even if several
    // listed members are in it: a and b give 10.00 + 4.00 = 14.00. Listed members are
    // alternatives, so 0 or b gives 20 + 30 + 10 + 4 = 64. Different filters must hold together:
    // member 0 with cashier -111 drops the 30.00 that has no payer and leaves 20.00. An empty
    // place or currency matches all six seeds.
    const std::vector<Case> cases{
        {"nobody in particular", {{"members", "0"}}, 50.00, 5.00},
        {"nobody in particular, with a payer", {{"members", "0"}, {"cashierId", "-111"}}, 20.00, 5.00},
        {"a member, with a payer", {{"members", std::to_string(b)}, {"cashierId", "-111"}}, 10.00, 0.0},
        {"a member or nobody", {{"members", "0," + std::to_string(b)}}, 64.00, 5.00},
        {"two members", {{"members", ids}}, 14.00, 0.0},
        {"without payer or receiver", {{"cashierId", "0"}}, 34.00, 6.00},
        {"with payer or receiver", {{"cashierId", "-111"}}, 30.00, 5.00},
        {"one payer", {{"cashierId", std::to_string(b)}}, 20.00, 0.0},
        {"without a place", {{"location", R"({"country":"","province":"","city":""})"}}, 64.00, 11.00},
        {"the ledger's own currency", {{"currency", ""}}, 64.00, 11.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outTotal(c.filter), std::make_pair(c.out, c.in));
    }

    // Every payer row and the public share row of the charts, asked for again as a drill-down.
    Json chartParams = march;
    chartParams["timeZone"] = 8;
    const Json charts = dataOf(client->get(QStringLiteral("/accounting/item/chart"), chartParams));
    for (const char* list : {"byCashierOutList", "byMemberByCashierOutList"}) {
        for (const Json& row : charts[list]) {
            const qint64 memId = row["memId"].get<qint64>();
            if (std::string(list) == "byMemberByCashierOutList" && memId != 0) {
                continue;  // a member's row holds shares of charges, not whole ones
            }
            SCOPED_TRACE(std::string(list) + " " + std::to_string(memId));
            // A payer row's memId goes straight into cashierId, 0 meaning no payer. The member 0
            // row of the other list covers only charges with a payer, so it needs -111 as well:
            // members 0 alone would answer 50.00 instead of 20.00.
            const Json filter = std::string(list) == "byCashierOutList"
                                    ? Json{{"cashierId", std::to_string(memId)}}
                                    : Json{{"members", "0"}, {"cashierId", "-111"}};
            // Both lists sum money out, so only the first half of the pair is compared.
            EXPECT_EQ(outTotal(filter).first, row["totalMoney"].get<double>());
        }
    }
}
