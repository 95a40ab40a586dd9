// The shared-expense settlement of a ledger of 50 members over 10,000 charges: the server's totals
// by member and payer turned into tallies, balances and the transfer plan (the goal is 10 ms).
#include "app/core/model/charge_share_balance.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>

namespace {

using Row = ChargeOverviewResponseChartsMember;

// One row per key, in ascending id order because the map is sorted. The pair holds the sum of the
// amounts and the number of charges.
ImmutableList<Row> rows(const std::map<qint64, std::pair<Money, qint64>>& sums) {
    std::vector<Row> out;
    for (const auto& entry : sums) {
        out.push_back(Row([&](ChargeOverviewResponseChartsMemberBuilder& b) {
            b.memId() = entry.first;
            b.totalMoney() = entry.second.first;
            b.rowCount() = entry.second.second;
        }));
    }
    return ImmutableList<Row>(out);
}

void BM_SettleFiftyMembers(benchmark::State& state) {
    constexpr int kMembers = 50;
    // The fixed seed repeats the same charges in every run, so timings can be compared.
    std::mt19937 random(7);
    QList<FamilyResponseMember> members;
    for (int i = 1; i <= kMembers; ++i) {
        members.append(FamilyResponseMember([&](FamilyResponseMemberBuilder& b) {
            b.memId() = i;
            b.familyId() = 12;
            b.status() = 1;
            b.name() = QStringLiteral("M%1").arg(i);
        }));
    }
    std::map<qint64, std::pair<Money, qint64>> paid, shared;
    for (int i = 0; i < state.range(0); ++i) {
        const Money amount = Money::fromUnits(1 + qint64(random() % 100000), 2);
        const qint64 payer = 1 + qint64(random() % kMembers);
        paid[payer].first += amount;
        ++paid[payer].second;
        // About one charge in four goes to owner 0, which is no member's id as those start at 1.
        // The shared rows can thus number 51 against 50 for the payers, while both maps add up to
        // the same total.
        const qint64 owner = random() % 4 == 0 ? 0 : 1 + qint64(random() % kMembers);
        shared[owner].first += amount;
        ++shared[owner].second;
    }
    const ChargeOverviewResponseCharts charts([&](ChargeOverviewResponseChartsBuilder& b) {
        b.byCashierOutList() = rows(paid);
        b.byMemberByCashierOutList() = rows(shared);
        b.byMemberOutList() = rows(shared);
    });
    // The charges were summed above, untimed: the loop sees at most 51 rows a list, however many
    // charges there were.
    for (auto _ : state) {
        // An iteration settles both modes, so the reported time is that of two settlements.
        for (AAShareMode mode : {AAShareMode::inOutBalance, AAShareMode::payFirst}) {
            const auto tallies = ChargeShareInOutBalanceExtension::buildTallies(mode, members, charts);
            benchmark::DoNotOptimize(calcTransferList(tallies));
        }
    }
}
BENCHMARK(BM_SettleFiftyMembers)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
