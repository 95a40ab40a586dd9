/*
 * Works out who owes whom in a shared ledger. buildTallies() gathers each member's own amounts and
 * adds a share of the public entry, creditTotal() and debitTotal() sum the two sides, and
 * calcTransferList() turns the resulting balances into payments between members. A positive
 * balance means money to get back, a negative one money to pay. Missing amounts stay unset in a
 * tally and count as zero only in the sums.
 */
#include "app/core/model/charge_share_balance.h"

#include <algorithm>
#include <optional>
#include <vector>

QB_RECORD_IMPL(ChargeShareInOutBalance, CHARGE_SHARE_IN_OUT_BALANCE_FIELDS)

namespace {

using Row = ChargeOverviewResponseChartsMember;
using Rows = std::optional<ImmutableList<Row>>;

// The charges that belong to no member (or have no payer or receiver): the first row below 1.
const Row* publicEntry(const Rows& rows) {
    if (!rows) {
        return nullptr;
    }
    for (const Row& row : *rows) {
        // A row without an id counts as 0 and so as public.
        if (row.memId().value_or(0) < 1) {
            return &row;
        }
    }
    return nullptr;
}

const Row* memberRow(const Rows& rows, qint64 memId) {
    if (!rows) {
        return nullptr;
    }
    for (const Row& row : *rows) {
        // An unset optional never equals a number, so rows without an id cannot match a member.
        if (row.memId() == memId) {
            return &row;
        }
    }
    return nullptr;
}

// References to two fields of the record being built, so take() writes straight into the builder;
// without a row both stay unset.
struct Fields {
    std::optional<qint64>& count;
    std::optional<Money>& money;
};

void take(const Row* row, Fields into) {
    if (row != nullptr) {
        into.count = row->rowCount();
        into.money = row->totalMoney();
    }
}

// The members' shares of a list's public entry. `always`: a share of 0 when there is no entry.
struct PublicShares {
    std::optional<qint64> count;
    QList<Money> shares;  // empty: no value

    // The count comes from the entry even if it has no total. Without a total the shares are zeros
    // when `always` is set; otherwise the list stays empty and shareOf() gives no value.
    static PublicShares of(const Rows& rows, qsizetype members, bool always) {
        PublicShares out;
        const Row* entry = publicEntry(rows);
        if (entry != nullptr) {
            out.count = entry->rowCount();
        }
        if (entry != nullptr && entry->totalMoney()) {
            out.shares = ChargeShareInOutBalanceExtension::shareInCents(*entry->totalMoney(), members);
        } else if (always) {
            out.shares = ChargeShareInOutBalanceExtension::shareInCents(Money(), members);
        }
        return out;
    }
    std::optional<Money> shareOf(qsizetype index) const {
        return index < shares.size() ? std::optional(shares.at(index)) : std::nullopt;
    }
};

Money orZero(const std::optional<Money>& value) {
    return value.value_or(Money());
}

bool belowOneCent(const Money& value) {
    // The magnitude is rounded before the comparison, so the sign plays no part.
    return roundMoney(value.abs()) < Money::fromUnits(1, kMoneyPlaces);
}

}  // namespace

// Splits a total so that the shares add up to the rounded total exactly; the leftover cents go to
// the first shares. For 10.00 among 3, each is 3.33 and left is 0.01, giving 3.34, 3.33, 3.33; for
// -10.00 the same with minus signs.
QList<Money> ChargeShareInOutBalanceExtension::shareInCents(const Money& total, qsizetype count) {
    QList<Money> shares;
    if (count <= 0) {
        return shares;
    }
    const Money cents = roundMoney(total);
    // The early return rules out a zero divisor. Rounding toward zero keeps the shares from
    // exceeding the total, so what is left has the total's sign.
    const Money each = *cents.divided(Money(count), kMoneyPlaces, Rounding::towardZero);
    Money left = cents - each * Money(count);  // whole cents, fewer than `count`, same sign as the total
    const Money cent = Money::fromUnits(left.isNegative() ? -1 : 1, kMoneyPlaces);
    shares.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (!left.isZero()) {
            shares.append(each + cent);
            left -= cent;
        } else {
            shares.append(each);
        }
    }
    return shares;
}

// Makes one tally per member, in the order of `members`. That position also picks the public
// share, so reordering the members moves the leftover cents to others.
QList<ChargeShareInOutBalance> ChargeShareInOutBalanceExtension::buildTallies(
    AAShareMode mode, const QList<FamilyResponseMember>& members, const ChargeOverviewResponseCharts& charts) {
    const bool payFirst = mode == AAShareMode::payFirst;
    const Rows& inRows = payFirst ? charts.byMemberByCashierInList() : charts.byMemberInList();
    const Rows& outRows = payFirst ? charts.byMemberByCashierOutList() : charts.byMemberOutList();
    const qsizetype count = members.size();
    const PublicShares publicIn = PublicShares::of(inRows, count, payFirst);
    const PublicShares publicOut = PublicShares::of(outRows, count, payFirst);

    QList<ChargeShareInOutBalance> tallies;
    tallies.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const FamilyResponseMember& member = members.at(i);
        tallies.append(ChargeShareInOutBalance([&](ChargeShareInOutBalanceBuilder& b) {
            b.memId() = member.memId();
            b.name() = member.name();
            take(memberRow(inRows, member.memId()), {b.inRowCount(), b.inMoney()});
            take(memberRow(outRows, member.memId()), {b.outRowCount(), b.outMoney()});
            // The public count is not divided: every member gets the full number, only the money
            // is shared.
            b.inRowCountByAll() = publicIn.count;
            b.inMoneyByAll() = publicIn.shareOf(i);
            b.outRowCountByAll() = publicOut.count;
            b.outMoneyByAll() = publicOut.shareOf(i);
            // In other modes the cashier fields stay unset and add nothing to the totals.
            if (payFirst) {
                take(memberRow(charts.byCashierInList(), member.memId()), {b.inCashierRowCount(), b.inCashierMoney()});
                take(memberRow(charts.byCashierOutList(), member.memId()),
                     {b.outCashierRowCount(), b.outCashierMoney()});
            }
        }));
    }
    return tallies;
}

Money ChargeShareInOutBalanceExtension::creditTotal(const ChargeShareInOutBalance& tally) {
    // Cashier money crosses sides: what was paid out is a credit, what was taken in a debit. A
    // member who paid 90 with an own share of 30 has credit 90, debit 30 and balance 60, which
    // classifies as toRefund.
    return orZero(tally.outCashierMoney()) + orZero(tally.inMoney()) + orZero(tally.inMoneyByAll());
}

Money ChargeShareInOutBalanceExtension::debitTotal(const ChargeShareInOutBalance& tally) {
    return orZero(tally.inCashierMoney()) + orZero(tally.outMoney()) + orZero(tally.outMoneyByAll());
}

Money ChargeShareInOutBalanceExtension::totalBalance(const ChargeShareInOutBalance& tally) {
    return creditTotal(tally) - debitTotal(tally);
}

ShareBalanceState ChargeShareInOutBalanceExtension::classify(const Money& balance) {
    // Tested before the sign, so a remainder under one cent is balanced in either direction.
    if (belowOneCent(balance)) {
        return ShareBalanceState::balanced;
    }
    return balance.isNegative() ? ShareBalanceState::toPay : ShareBalanceState::toRefund;
}

QString ChargeShareTransfer::toString() const {
    return QStringLiteral("fromMemId: %1, toMemId: %2, money: %3")
        .arg(fromMemId)
        .arg(toMemId)
        .arg(roundMoney(money).normalized().toString());
}

// Matches the smallest open credit with the smallest open debt until one side runs out; each step
// settles at least one of the two. With credits 30 and 50 and debts -20 and -60, the payments are
// 20, then 10, then 50. Anything left on the other side gets no transfer.
QList<ChargeShareTransfer> calcTransferList(const QList<ChargeShareInOutBalance>& tallies) {
    struct Entry {
        qint64 memId;
        Money balance;
    };
    std::vector<Entry> creditors;
    std::vector<Entry> debtors;
    for (const ChargeShareInOutBalance& tally : tallies) {
        const Money balance = ChargeShareInOutBalanceExtension::totalBalance(tally);
        const Entry entry{tally.memId().value_or(0), balance};
        if (balance.signum() > 0) {
            creditors.push_back(entry);
        } else if (balance.signum() < 0) {
            debtors.push_back(entry);
        }
    }
    // Both lists start with the smallest amount; equal amounts keep the ledger's member order.
    std::stable_sort(creditors.begin(), creditors.end(), [](const Entry& a, const Entry& b) { return a.balance < b.balance; });
    // Debts are negative, so the descending order puts the smallest amount first: -20 before -60.
    std::stable_sort(debtors.begin(), debtors.end(), [](const Entry& a, const Entry& b) { return a.balance > b.balance; });

    QList<ChargeShareTransfer> plan;
    std::size_t c = 0;
    std::size_t d = 0;
    while (c < creditors.size() && d < debtors.size()) {
        // References, because a partly settled balance is written back for the next round.
        Entry& creditor = creditors[c];
        Entry& debtor = debtors[d];
        // The signs are opposite, so the sum is what stays open: above zero the creditor still
        // waits for money, below zero the debtor still owes.
        const Money rest = debtor.balance + creditor.balance;
        if (rest.isZero()) {
            plan.append({debtor.memId, creditor.memId, creditor.balance});
            ++c;
            ++d;
        } else if (rest.signum() > 0) {
            plan.append({debtor.memId, creditor.memId, -debtor.balance});
            creditor.balance = rest;
            ++d;
        } else {
            plan.append({debtor.memId, creditor.memId, creditor.balance});
            debtor.balance = rest;
            ++c;
        }
    }
    // Dropped only at the end, so that tiny transfers still reduce the balances during matching.
    plan.removeIf([](const ChargeShareTransfer& transfer) { return belowOneCent(transfer.money); });
    return plan;
}
