#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/data_model/record.h"

#include <QList>
#include <QString>

// The shared-expense settlement of a ledger over a statistics range: what each member put in and
// took out, the balance, and a short plan of transfers that brings every balance to zero. Amounts
// are exact: the charges that belong to no member are shared in cents by the largest remainder, so
// the shares add up to the charge and the plan settles every balance to the cent.

// How the tallies are made: income against expense per member, or what a member paid against
// what the member owes.
enum class AAShareMode { inOutBalance, payFirst };
QB_ENUM_NAMES(AAShareMode, inOutBalance, payFirst)

// One member's tally. The `...ByAll` fields are the member's share of the charges that belong to
// no member; the cashier fields (pay-first only) what the member paid or received for others.
#define CHARGE_SHARE_IN_OUT_BALANCE_FIELDS(F) \
    F(qint64, memId, optional)                \
    F(QString, name, optional)                \
    F(qint64, inRowCount, optional)           \
    F(Money, inMoney, optional)               \
    F(qint64, outRowCount, optional)          \
    F(Money, outMoney, optional)              \
    F(qint64, inRowCountByAll, optional)      \
    F(Money, inMoneyByAll, optional)          \
    F(qint64, outRowCountByAll, optional)     \
    F(Money, outMoneyByAll, optional)         \
    F(qint64, inCashierRowCount, optional)    \
    F(Money, inCashierMoney, optional)        \
    F(qint64, outCashierRowCount, optional)   \
    F(Money, outCashierMoney, optional)
QB_RECORD(ChargeShareInOutBalance, CHARGE_SHARE_IN_OUT_BALANCE_FIELDS)

// Where a balance leaves its member.
enum class ShareBalanceState { balanced, toRefund, toPay };

class ChargeShareInOutBalanceExtension {
public:
    // What the member paid or earned less what the member owes; missing fields count as 0.
    static Money creditTotal(const ChargeShareInOutBalance& tally);
    static Money debitTotal(const ChargeShareInOutBalance& tally);
    static Money totalBalance(const ChargeShareInOutBalance& tally);
    // Balanced when the balance is 0.00 to the cent; owed money (to refund) when above, owing
    // (to pay) when below.
    static ShareBalanceState classify(const Money& balance);

    // One tally per active member, in the ledger's member order, from the chart answer of the range.
    static QList<ChargeShareInOutBalance> buildTallies(AAShareMode mode, const QList<FamilyResponseMember>& members,
                                                       const ChargeOverviewResponseCharts& charts);
    // `total` split among `count` members in cents: each gets the whole cents of an equal share and
    // the first members one cent more until the shares add up to the total (rounded to cents).
    static QList<Money> shareInCents(const Money& total, qsizetype count);
};

// One transfer of a settlement plan: `fromMemId` pays `money` to `toMemId`.
struct ChargeShareTransfer {
    qint64 fromMemId = 0;
    qint64 toMemId = 0;
    Money money;

    QString toString() const;
    friend bool operator==(const ChargeShareTransfer&, const ChargeShareTransfer&) = default;
};

// The plan that settles the tallies' balances: the smallest debt goes to the smallest credit first;
// at most one transfer fewer than the members with a balance. Transfers below a cent are left out.
QList<ChargeShareTransfer> calcTransferList(const QList<ChargeShareInOutBalance>& tallies);
