/*
 * Turns a ledger's statistics charts into the texts, figures, drill-down filters and settle
 * charges of the settlement tab, without drawing anything. build makes one tally per member and
 * then follows one of two paths. In-out balance gives each member a block and, unless balanced, a
 * charge that settles it. Pay first may hold back the transfers and blocks while charges without a
 * payer or receiver exist, until the caller's showPayFirst flag is true. build both reads and
 * writes that flag, so the caller has to keep it from one call to the next.
 */
#include "app/page/chat_statistics/aa_share/aa_share_content.h"

#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/utils/currency/format_money.h"

namespace {

using Row = ChargeOverviewResponseChartsMember;
using Ext = ChargeShareInOutBalanceExtension;

// A missing amount reads as a dash, while an amount of zero is still formatted as money.
QString moneyText(const ChatRoom& room, const std::optional<Money>& amount) {
    const QString symbol = ChatCurrencyExtension::toSymbol(room.currency());
    return symbol + QLatin1Char(' ') + (amount ? formatMoney(*amount) : QStringLiteral("-"));
}

// An absent argument and 0 differ here: filter(0, expense) asks for member 0, while
// filter(nullopt, income, 7) leaves the members unset and asks for cashier 7.
StatisticsFilterData filter(std::optional<qint64> member, ChargeKind kind, std::optional<qint64> cashier = std::nullopt) {
    return StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
        if (member) {
            b.members() = ImmutableList<qint64>{*member};
        }
        b.chargeKind() = kind;
        b.cashierId() = cashier;
    });
}

AAFigureCell cell(const ChatRoom& room, QString label, std::optional<qint64> count, const std::optional<Money>& money,
                  std::optional<StatisticsFilterData> tap) {
    return {std::move(label), count, moneyText(room, money), false, std::move(tap)};
}

AAFigureCell total(const ChatRoom& room, QString label, const Money& money) {
    return {std::move(label), std::nullopt, moneyText(room, money), true, std::nullopt};
}

// Finds the first row that belongs to no real member; a missing id counts as 0. The pointer leads
// into the given list, so it must not outlive it.
const Row* publicRow(const std::optional<ImmutableList<Row>>& rows) {
    if (rows) {
        for (const Row& row : *rows) {
            if (row.memId().value_or(0) < 1) {
                return &row;
            }
        }
    }
    return nullptr;
}

// The words tell which way the money goes, so the amount is shown without its sign.
QString sumText(const ChatRoom& room, ShareBalanceState state, const Money& balance) {
    const auto texts = S::current();
    switch (state) {
        case ShareBalanceState::balanced:
            return texts->aaShareBalanced();
        case ShareBalanceState::toRefund:
            return texts->aaShareToRefund() + QLatin1Char(' ') + moneyText(room, balance.abs());
        case ShareBalanceState::toPay:
            return texts->aaShareToPay() + QLatin1Char(' ') + moneyText(room, balance.abs());
    }
    return {};
}

// Fills in what both modes share. The state is derived from the very balance that is shown; build
// adds the rows and, in the in-out mode, the settle charge.
AAMemberBlock block(const ChatRoom& room, const ChargeShareInOutBalance& tally) {
    AAMemberBlock out;
    out.memId = tally.memId().value_or(0);
    out.name = tally.name().value_or(QString());
    out.balance = Ext::totalBalance(tally);
    out.state = Ext::classify(out.balance);
    out.sumText = sumText(room, out.state, out.balance);
    return out;
}

}  // namespace

AAShareMode AAShareContentBuilder::modeOfIndex(int index) {
    return index == 1 ? AAShareMode::payFirst : AAShareMode::inOutBalance;
}

QString AAShareContentBuilder::equationText(const Money& amount) {
    QString text = roundMoney(amount).normalized().toString();
    // A whole amount has no point at this stage, so 30 becomes 30.0, while 12.5 has one and stays
    // as it is.
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

ChatMessageChargeItem AAShareContentBuilder::settleBalance(qint64 memId, const Money& balance, const QDateTime& nowUtc) {
    // Rounded once and used for both the money and the equation, so that the two agree in the
    // charge.
    const Money amount = roundMoney(balance.abs());
    return ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = nowUtc;
        b.chargeMoney() = amount;
        b.chargeEquation() = equationText(amount);
        b.chargeMembers() = ImmutableList<qint64>{memId};
        // The amount has lost its sign, so the kind carries the direction: a balance of -30 gives
        // an income of 30 for this member, +30 an expense of 30.
        b.chargeKind() = balance.isNegative() ? ChargeKind::income : ChargeKind::expense;
    });
}

// Books a transfer as an income: the member who pays is the charge's only member and the one who
// receives is its cashier. A transfer of 20 from member 3 to member 8 gives members {3}, cashier 8
// and money 20.
ChatMessageChargeItem AAShareContentBuilder::settleTransfer(const ChargeShareTransfer& transfer, const QDateTime& nowUtc) {
    const Money amount = roundMoney(transfer.money.abs());
    return ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = nowUtc;
        b.chargeMoney() = amount;
        b.chargeEquation() = equationText(amount);
        b.chargeMembers() = ImmutableList<qint64>{transfer.fromMemId};
        b.chargeCashier() = transfer.toMemId;
        b.chargeKind() = ChargeKind::income;
    });
}

AAShareContent AAShareContentBuilder::build(AAShareMode mode, const ChatRoom& room,
                                            const ChargeOverviewResponseCharts& charts,
                                            std::optional<bool>& showPayFirst, const QDateTime& nowUtc) {
    const auto texts = S::current();
    AAShareContent content;
    content.mode = mode;
    const auto tallies = Ext::buildTallies(mode, room.members(), charts);

    if (mode == AAShareMode::inOutBalance) {
        content.rule = texts->aaShareModeBalanceRule();
        for (const ChargeShareInOutBalance& tally : tallies) {
            AAMemberBlock member = block(room, tally);
            const qint64 id = member.memId;
            // A balanced member gets no settle charge, which leaves `settle` empty.
            if (member.state != ShareBalanceState::balanced) {
                member.settle = settleBalance(id, member.balance, nowUtc);
            }
            // The first cell drills down with the member's own id and the second with member 0, so
            // the public cell opens the same list from each block.
            member.rows.append(AAFigureRow{
                ChargeKind::expense,
                {cell(room, texts->aaSharePayRelated(), tally.outRowCount(), tally.outMoney(), filter(id, ChargeKind::expense)),
                 cell(room, texts->aaSharePayPublic(), tally.outRowCountByAll(), tally.outMoneyByAll(),
                      filter(0, ChargeKind::expense)),
                 total(room, texts->aaSharePayTotal(), Ext::debitTotal(tally))}});
            member.rows.append(AAFigureRow{
                ChargeKind::income,
                {cell(room, texts->aaShareIncomeRelated(), tally.inRowCount(), tally.inMoney(), filter(id, ChargeKind::income)),
                 cell(room, texts->aaShareIncomePublic(), tally.inRowCountByAll(), tally.inMoneyByAll(),
                      filter(0, ChargeKind::income)),
                 total(room, texts->aaShareIncomeTotal(), Ext::creditTotal(tally))}});
            content.blocks.append(member);
        }
        // This path leaves showPayFirst untouched and keeps the defaults: details shown, no
        // warning and no transfers.
        return content;
    }

    content.rule = texts->aaShareModeCashierRule();
    const Row* noPayer = publicRow(charts.byCashierOutList());
    const Row* noReceiver = publicRow(charts.byCashierInList());
    // No row, a row without a total and a total of zero or less all count as nothing to warn
    // about, whatever the row's count says.
    const auto positive = [](const Row* row) { return row != nullptr && row->totalMoney() && row->totalMoney()->signum() > 0; };
    content.warning = positive(noPayer) || positive(noReceiver);
    if (content.warning) {
        // Only an unset flag becomes false. Once it is true, a rebuild with the same charges keeps
        // it, so the plan does not disappear again.
        if (!showPayFirst) {
            showPayFirst = false;
        }
        if (positive(noPayer)) {
            // Cashier 0 is passed as a value, to ask for charges without a payer; left out, the
            // filter would set no cashier at all.
            content.expenseNoPayer = cell(room, texts->aaSharePrePaidaaShareExpenseNoPayer(), noPayer->rowCount(),
                                          noPayer->totalMoney(), filter(std::nullopt, ChargeKind::expense, 0));
        }
        if (positive(noReceiver)) {
            content.incomeNoReceiver = cell(room, texts->aaShareIncomeNoReceiver(), noReceiver->rowCount(),
                                            noReceiver->totalMoney(), filter(std::nullopt, ChargeKind::income, 0));
        }
    } else {
        showPayFirst = true;
    }
    // The flag has a value on both paths by now, so exactly one of showContinue and showDetails is
    // true. A first build with a warning sets the flag to false and shows the continue step; after
    // the caller sets it to true, the details show and the warning cells remain.
    content.showContinue = content.warning && showPayFirst != true;
    content.showDetails = showPayFirst == true;
    // The rule and the warning cells are already filled in, but transfers and blocks stay empty,
    // so the caller has to build again once the flag is true.
    if (!content.showDetails) {
        return content;
    }
    for (const ChargeShareTransfer& transfer : calcTransferList(tallies)) {
        // Each transfer carries its own ready settle charge, so the view needs no further
        // calculation.
        content.transfers.append({transfer, moneyText(room, transfer.money), settleTransfer(transfer, nowUtc)});
    }
    for (const ChargeShareInOutBalance& tally : tallies) {
        AAMemberBlock member = block(room, tally);
        const qint64 id = member.memId;
        // The debt side. What the member received as cashier counts here, so the first cell
        // filters incomes although the row is an expense one: for member 5 it asks for cashier 5
        // and leaves the members unset.
        member.rows.append(AAFigureRow{
            ChargeKind::expense,
            {cell(room, texts->aaShareLastReceived(), tally.inCashierRowCount(), tally.inCashierMoney(),
                  filter(std::nullopt, ChargeKind::income, id)),
             cell(room, texts->aaSharePrepaidRelated(), tally.outRowCount(), tally.outMoney(),
                  filter(id, ChargeKind::expense, kShareCashierMarker)),
             cell(room, texts->aaSharePrepaidPublic(), tally.outRowCountByAll(), tally.outMoneyByAll(),
                  filter(0, ChargeKind::expense, kShareCashierMarker)),
             total(room, texts->aaShareDebtTotal(), Ext::debitTotal(tally))}});
        // The credit side mirrors it: the first cell lists the expenses this member paid as
        // cashier, for whichever members they were made.
        member.rows.append(AAFigureRow{
            ChargeKind::income,
            {cell(room, texts->aaSharePrePaid(), tally.outCashierRowCount(), tally.outCashierMoney(),
                  filter(std::nullopt, ChargeKind::expense, id)),
             cell(room, texts->aaShareBackPayedRelated(), tally.inRowCount(), tally.inMoney(), filter(id, ChargeKind::income)),
             cell(room, texts->aaShareBackPayedPublic(), tally.inRowCountByAll(), tally.inMoneyByAll(),
                  filter(0, ChargeKind::income)),
             total(room, texts->aaSharePayedTotal(), Ext::creditTotal(tally))}});
        // These blocks get no settle charge of their own: in this mode the transfers above carry
        // the charges.
        content.blocks.append(member);
    }
    return content;
}
