// The shared-expense settlement: tallies in both modes, balances, their classification and the
// transfer plan, exact to the cent.

#include "app/core/model/charge_share_balance.h"
#include "app/core/serialization/serializers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using Json = nlohmann::ordered_json;
using Ext = ChargeShareInOutBalanceExtension;
using Row = ChargeOverviewResponseChartsMember;

// The parse result is read without a check, so the text must be a valid amount. Use it for
// literals only.
Money m(const char* text) {
    return *Money::parse(std::string_view(text));
}

// An empty name becomes M and the id, the same label that planText uses. Family and status are
// equal for everyone, so members differ only by id and name.
FamilyResponseMember member(qint64 memId, const QString& name = {}) {
    return FamilyResponseMember([&](FamilyResponseMemberBuilder& b) {
        b.memId() = memId;
        b.familyId() = 12;
        b.status() = 1;
        b.name() = name.isEmpty() ? QStringLiteral("M%1").arg(memId) : name;
    });
}

// Ids run from 1 without gaps, so member i stands at position i - 1 in the lists built from this.
QList<FamilyResponseMember> members(int count) {
    QList<FamilyResponseMember> out;
    for (int i = 1; i <= count; ++i) {
        out.append(member(i));
    }
    return out;
}

// An id of a real member starts at 1. The tests use 0 or -1 for a row that belongs to nobody,
// which the tallies treat as public money shared by all members.
Row row(qint64 memId, const Money& total, qint64 count = 1) {
    return Row([&](ChargeOverviewResponseChartsMemberBuilder& b) {
        b.memId() = memId;
        b.totalMoney() = total;
        b.rowCount() = count;
    });
}

// A tally with only its balance: income (credit) or expense (debit).
ChargeShareInOutBalance balanceOf(qint64 memId, const char* balance) {
    // Both fields hold amounts without a minus sign; which one is filled carries the sign. A text
    // of -10 becomes an expense of 10, 7.25 an income of 7.25, and zero goes in as an income of
    // zero.
    const Money value = m(balance);
    return ChargeShareInOutBalance([&](ChargeShareInOutBalanceBuilder& b) {
        b.memId() = memId;
        if (value.isNegative()) {
            b.outMoney() = -value;
        } else {
            b.inMoney() = value;
        }
    });
}

// A transfer of 10 from member 2 to member 1 reads M2>M1 10.00. The order of the plan is kept, so
// comparing these lists checks the order of the transfers as well as their amounts.
QStringList planText(const QList<ChargeShareTransfer>& plan) {
    QStringList out;
    for (const ChargeShareTransfer& transfer : plan) {
        out << QStringLiteral("M%1>M%2 %3").arg(transfer.fromMemId).arg(transfer.toMemId).arg(transfer.money.toFixed(2));
    }
    return out;
}

TEST(ChargeShareBalance, PlansOfTheWorkedExamples) {
    struct Case {
        const char* name;
        std::vector<const char*> balances;  // M1, M2, ...
        QStringList plan;
    };
    // In the third row M2 owes 5 and M1 owes 20, so M2 pays first although M1 is listed first; M3,
    // owed 25, then has 20 left to get from M1. In the second row the one debtor of 30 is split,
    // 10 to M1 and the remaining 20 to M2.
    const Case cases[] = {
        {"one creditor, two debtors", {"30", "-10", "-20"}, {"M2>M1 10.00", "M3>M1 20.00"}},
        {"two creditors, one debtor", {"10", "20", "-30"}, {"M3>M1 10.00", "M3>M2 20.00"}},
        {"the smallest debt goes first", {"-20", "-5", "25"}, {"M2>M3 5.00", "M1>M3 20.00"}},
        {"nobody owes", {"10", "0", "5"}, {}},
        {"nobody is owed", {"-10", "-1"}, {}},
        {"no tallies", {}, {}},
        {"a balance of zero takes no part", {"0", "7.25", "-7.25"}, {"M3>M2 7.25"}},
    };
    for (const Case& c : cases) {
        QList<ChargeShareInOutBalance> tallies;
        for (std::size_t i = 0; i < c.balances.size(); ++i) {
            // The position gives the id, so the first balance belongs to M1.
            tallies.append(balanceOf(qint64(i + 1), c.balances[i]));
        }
        EXPECT_EQ(planText(calcTransferList(tallies)), c.plan) << c.name;
    }
}

TEST(ChargeShareBalance, APublicExpenseOf100PaidByOneOfThreeIsSettledToTheCent) {
    // The same 100 appears twice: once under the member who paid it, and once under id 0 because
    // it is nobody's own expense.
    ChargeOverviewResponseCharts charts([](ChargeOverviewResponseChartsBuilder& b) {
        b.byCashierOutList() = ImmutableList<Row>({row(1, m("100"))});
        b.byMemberByCashierOutList() = ImmutableList<Row>({row(0, m("100"))});
    });
    const auto tallies = Ext::buildTallies(AAShareMode::payFirst, members(3), charts);
    ASSERT_EQ(tallies.size(), 3);
    // Three times 33.33 makes 99.99, and the cent left over goes to the first member. M1 is
    // therefore owed 100 - 33.34 = 66.66, exactly what the other two owe together.
    EXPECT_EQ(tallies[0].outMoneyByAll(), m("33.34"));
    EXPECT_EQ(tallies[1].outMoneyByAll(), m("33.33"));
    EXPECT_EQ(tallies[2].outMoneyByAll(), m("33.33"));
    EXPECT_EQ(Ext::totalBalance(tallies[0]), m("66.66"));
    EXPECT_EQ(Ext::totalBalance(tallies[1]), m("-33.33"));
    EXPECT_EQ(Ext::totalBalance(tallies[2]), m("-33.33"));
    EXPECT_EQ(planText(calcTransferList(tallies)), QStringList({"M2>M1 33.33", "M3>M1 33.33"}));

    // Both settle: each pays an expense of 33.33 that is M1's alone. Everyone is balanced, and no
    // cent is left over.
    ChargeOverviewResponseCharts settled([](ChargeOverviewResponseChartsBuilder& b) {
        // M1 has paid 100 and carries 33.34 of the public expense plus 66.66 of their own, which
        // makes 0. M2 and M3 have each paid 33.33 and carry a public share of 33.33, which also
        // makes 0.
        b.byCashierOutList() = ImmutableList<Row>({row(1, m("100")), row(2, m("33.33")), row(3, m("33.33"))});
        b.byMemberByCashierOutList() = ImmutableList<Row>({row(0, m("100")), row(1, m("66.66"), 2)});
    });
    for (const auto& tally : Ext::buildTallies(AAShareMode::payFirst, members(3), settled)) {
        EXPECT_EQ(Ext::classify(Ext::totalBalance(tally)), ShareBalanceState::balanced) << *tally.memId();
    }
}

TEST(ChargeShareBalance, TalliesOfEachModeTakeTheirLists) {
    // The lists hold different amounts on purpose: 12.5 and 10 by member against 8 by cashier. A
    // mode that read the wrong list would show a wrong figure.
    ChargeOverviewResponseCharts charts([](ChargeOverviewResponseChartsBuilder& b) {
        b.byMemberInList() = ImmutableList<Row>({row(2, m("50"), 2)});
        b.byMemberOutList() = ImmutableList<Row>({row(1, m("12.5"), 3), row(-1, m("10"), 4)});
        b.byMemberByCashierOutList() = ImmutableList<Row>({row(2, m("8"), 1)});
        b.byCashierOutList() = ImmutableList<Row>({row(1, m("8"), 1)});
    });
    const auto inOut = Ext::buildTallies(AAShareMode::inOutBalance, members(3), charts);
    ASSERT_EQ(inOut.size(), 3);
    EXPECT_EQ(inOut[0].outMoney(), m("12.5"));
    EXPECT_EQ(inOut[0].outRowCount(), 3);
    // The public row count is passed on whole, 4 for each member, while the money of that row is
    // split.
    EXPECT_EQ(inOut[0].outRowCountByAll(), 4);
    EXPECT_EQ(inOut[0].outMoneyByAll(), m("3.34"));  // 10 among three
    EXPECT_EQ(inOut[1].inMoney(), m("50"));
    EXPECT_FALSE(inOut[0].inMoneyByAll());  // no public income: no value in this mode
    EXPECT_FALSE(inOut[0].outCashierMoney());
    // M2 has 50 of income less a public share of 3.33.
    EXPECT_EQ(Ext::totalBalance(inOut[1]), m("46.67"));
    // A member without any charge: own fields without value, only the public share.
    EXPECT_FALSE(inOut[2].inMoney());
    EXPECT_FALSE(inOut[2].outMoney());
    EXPECT_EQ(Ext::totalBalance(inOut[2]), m("-3.33"));

    const auto payFirst = Ext::buildTallies(AAShareMode::payFirst, members(3), charts);
    // In this mode M1 paid the 8 and M2 has to bear it. The 12.5 and the public 10 of the other
    // lists play no part.
    EXPECT_EQ(payFirst[0].outCashierMoney(), m("8"));
    EXPECT_FALSE(payFirst[0].outMoney());
    EXPECT_EQ(payFirst[1].outMoney(), m("8"));
    EXPECT_EQ(payFirst[0].inMoneyByAll(), Money());  // no public entry: 0 in this mode
    EXPECT_EQ(payFirst[0].outMoneyByAll(), Money());
    // M3 neither paid nor shared anything, so the balance is a real zero and not a missing value.
    EXPECT_EQ(Ext::totalBalance(payFirst[2]), Money());
    EXPECT_EQ(Ext::classify(Ext::totalBalance(payFirst[2])), ShareBalanceState::balanced);
}

TEST(ChargeShareBalance, ClassificationAndShares) {
    // Amounts too small to make a cent count as settled on either side of zero, while -0.006 is
    // already a debt.
    EXPECT_EQ(Ext::classify(m("0.004")), ShareBalanceState::balanced);
    EXPECT_EQ(Ext::classify(m("-0.004")), ShareBalanceState::balanced);
    EXPECT_EQ(Ext::classify(m("0")), ShareBalanceState::balanced);
    EXPECT_EQ(Ext::classify(m("-0.006")), ShareBalanceState::toPay);
    EXPECT_EQ(Ext::classify(m("0.01")), ShareBalanceState::toRefund);

    const auto text = [](const QList<Money>& shares) {
        QStringList out;
        for (const Money& share : shares) {
            out << share.toFixed(2);
        }
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(text(Ext::shareInCents(m("100"), 3)), QStringLiteral("33.34 33.33 33.33"));
    // Five cents among three give one each with two over, which go to the first two members, one
    // apiece.
    EXPECT_EQ(text(Ext::shareInCents(m("0.05"), 3)), QStringLiteral("0.02 0.02 0.01"));
    // A negative amount is split like its positive twin, the extra cent again on the first share,
    // so the shares still add up to -10.
    EXPECT_EQ(text(Ext::shareInCents(m("-10"), 3)), QStringLiteral("-3.34 -3.33 -3.33"));
    // The amount is rounded to 10.01 before it is split, and the odd cent goes to the first share.
    EXPECT_EQ(text(Ext::shareInCents(m("10.005"), 2)), QStringLiteral("5.01 5.00"));  // cents first
    // Nobody to share with gives an empty list, with no division by zero.
    EXPECT_TRUE(Ext::shareInCents(m("5"), 0).isEmpty());
}

TEST(ChargeShareBalance, JsonHoldsTheSetFieldsInFieldOrder) {
    const auto tally = ChargeShareInOutBalance([](ChargeShareInOutBalanceBuilder& b) {
        // The fields are set out of order, money before id, to show that the output follows the
        // order of the type. The ordered JSON type keeps keys as they were written, so the text
        // comparison is meaningful. Fields without a value are left out, and the amount is written
        // as a number.
        b.outMoney() = *Money::parse(std::string_view("12.5"));
        b.memId() = 7;
        b.name() = QStringLiteral("爸爸");
    });
    const Json written = tally.toMap();
    EXPECT_EQ(written.dump(), R"({"memId":7,"name":"爸爸","outMoney":12.5})");
    const Serializer* serializer = serializers().findByWireName(QStringLiteral("ChargeShareInOutBalance"));
    ASSERT_NE(serializer, nullptr);
    // Reading back must give an equal value, so the fields left out of the text also have to come
    // back unset.
    EXPECT_EQ(serializers().deserialize<ChargeShareInOutBalance>(written), tally);
}

// Random ledgers as the server would total them: every charge has a payer or receiver and is
// shared by some of the members (by none: a public charge). Pay-first balances then add up to
// zero, and the plan settles each of them exactly with fewer transfers than members.
TEST(ChargeShareBalance, RandomLedgersSettleExactly) {
    // A fixed seed repeats the same ledgers on every run of a build, so the ledger number in a
    // failure message is enough to find the case again.
    std::mt19937 random(20261215);
    for (int ledger = 0; ledger < 10000; ++ledger) {
        // From 2 to 30 members and from 0 to 500 charges, so empty ledgers are covered too.
        const int count = 2 + int(random() % 29);
        const int charges = int(random() % 501);
        struct Charge {
            bool income;
            Money amount;
            qint64 cashier;
            // Left empty for a public charge, which everyone bears.
            std::vector<qint64> shared;
        };
        std::vector<Charge> all;
        for (int i = 0; i < charges; ++i) {
            // About one charge in four is an income, and amounts run from 0.01 to 1000.00. Values
            // in braces are evaluated from left to right, so the random draws keep a fixed order.
            Charge charge{random() % 4 == 0, Money::fromUnits(1 + qint64(random() % 100000), 2),
                          1 + qint64(random() % count), {}};
            // About a third of the charges skip the draw and stay public. In the rest each member
            // joins with an even chance, so now and then nobody does and the charge is public
            // after all.
            if (random() % 3 != 0) {
                for (qint64 memId = 1; memId <= count; ++memId) {
                    if (random() % 2 == 0) {
                        charge.shared.push_back(memId);
                    }
                }
            }
            all.push_back(charge);
        }
        // Takes the charges as an argument so that the shuffled copy at the end can be totalled in
        // the same way.
        const auto chartsOf = [&](const std::vector<Charge>& order) {
            std::map<qint64, std::pair<Money, qint64>> cashierIn, cashierOut, memberIn, memberOut;
            for (const Charge& charge : order) {
                auto& cashier = charge.income ? cashierIn : cashierOut;
                auto& sharedBy = charge.income ? memberIn : memberOut;
                // A member seen for the first time starts from zero money and a zero count, as the
                // map creates the entry on access.
                cashier[charge.cashier].first += charge.amount;
                ++cashier[charge.cashier].second;
                if (charge.shared.empty()) {
                    sharedBy[0].first += charge.amount;
                    ++sharedBy[0].second;
                    continue;
                }
                // The shares add up to the charge to the cent. What the cashier is credited with
                // is thus spread in full over the members, and the balances can cancel out
                // exactly.
                const auto shares = Ext::shareInCents(charge.amount, qsizetype(charge.shared.size()));
                for (std::size_t k = 0; k < charge.shared.size(); ++k) {
                    sharedBy[charge.shared[k]].first += shares[qsizetype(k)];
                    ++sharedBy[charge.shared[k]].second;
                }
            }
            const auto rows = [](const std::map<qint64, std::pair<Money, qint64>>& sums) {
                std::vector<Row> out;
                for (const auto& [memId, sum] : sums) {
                    out.push_back(row(memId, sum.first, sum.second));
                }
                return ImmutableList<Row>(out);
            };
            return ChargeOverviewResponseCharts([&](ChargeOverviewResponseChartsBuilder& b) {
                // The member totals fill two pairs of lists because each mode reads its own pair;
                // the same ledger can then be tallied both ways.
                b.byCashierInList() = rows(cashierIn);
                b.byCashierOutList() = rows(cashierOut);
                b.byMemberByCashierInList() = rows(memberIn);
                b.byMemberByCashierOutList() = rows(memberOut);
                b.byMemberInList() = rows(memberIn);
                b.byMemberOutList() = rows(memberOut);
            });
        };
        const auto ledgerMembers = members(count);
        const auto tallies = Ext::buildTallies(AAShareMode::payFirst, ledgerMembers, chartsOf(all));
        std::map<qint64, Money> balances;
        Money sum;
        for (const auto& tally : tallies) {
            balances[*tally.memId()] = Ext::totalBalance(tally);
            sum += balances[*tally.memId()];
        }
        // Checked before the plan, since exact settlement is possible only if credits and debts
        // are equal.
        ASSERT_TRUE(sum.isZero()) << "ledger " << ledger << ": " << sum.toStdString();
        const auto plan = calcTransferList(tallies);
        // One transfer fewer than there are members is enough: each can clear one side, and the
        // last clears both.
        ASSERT_LE(plan.size(), count - 1) << "ledger " << ledger;
        for (const ChargeShareTransfer& transfer : plan) {
            ASSERT_GT(transfer.money.signum(), 0);
            // Paying raises the payer's balance towards zero and being paid lowers the receiver's:
            // -20 with a transfer of 20 ends at 0.
            balances[transfer.fromMemId] += transfer.money;
            balances[transfer.toMemId] -= transfer.money;
        }
        for (const auto& [memId, balance] : balances) {
            ASSERT_TRUE(balance.isZero()) << "ledger " << ledger << " member " << memId << ": " << balance.toStdString();
        }

        // Income against expense: the plan still leaves no creditor and debtor both unsettled.
        const auto inOut = Ext::buildTallies(AAShareMode::inOutBalance, ledgerMembers, chartsOf(all));
        // These balances need not add up to zero, because income and expense are different sums.
        // One side may keep a remainder, so the check below only forbids creditors and debtors
        // being left at the same time.
        std::map<qint64, Money> left;
        for (const auto& tally : inOut) {
            left[*tally.memId()] = Ext::totalBalance(tally);
        }
        const auto inOutPlan = calcTransferList(inOut);
        ASSERT_LE(inOutPlan.size(), count - 1);
        for (const ChargeShareTransfer& transfer : inOutPlan) {
            left[transfer.fromMemId] += transfer.money;
            left[transfer.toMemId] -= transfer.money;
        }
        const bool anyCredit = std::any_of(left.begin(), left.end(), [](const auto& e) { return e.second.signum() > 0; });
        const bool anyDebt = std::any_of(left.begin(), left.end(), [](const auto& e) { return e.second.signum() < 0; });
        ASSERT_FALSE(anyCredit && anyDebt) << "ledger " << ledger;

        // The order the charges came in changes nothing.
        if (ledger % 50 == 0) {
            std::vector<Charge> shuffled = all;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            ASSERT_EQ(planText(calcTransferList(Ext::buildTallies(AAShareMode::payFirst, ledgerMembers, chartsOf(shuffled)))),
                      planText(plan));
        }
    }
}

}  // namespace
