#pragma once

#include "app/core/model/charge_share_balance.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/statistics_filter_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ChatRoom;

// What the settlement tab shows for a chart answer, before anything is drawn: one block of figures
// per member, the pay-first warning and the transfer plan, with the drill-down filter behind every
// figure and the charge that settles each balance or transfer.

// The cashier marker with which a drill-down asks for the charges that have a payer or receiver.
inline constexpr qint64 kShareCashierMarker = -111;

struct AAFigureCell {
    QString label;
    std::optional<qint64> count;
    QString money;  // the ledger's symbol and the amount, "-" without one
    bool filled = false;  // the row's total
    std::optional<StatisticsFilterData> filter;  // none: not tappable
};

// A row of figures: the green (expense, debt) or amber (income, paid) one; "+" between the cells,
// "=" before the last.
struct AAFigureRow {
    ChargeKind colour = ChargeKind::expense;
    QList<AAFigureCell> cells;
};

struct AAMemberBlock {
    qint64 memId = 0;
    QString name;
    Money balance;
    ShareBalanceState state = ShareBalanceState::balanced;
    QString sumText;  // "已找平", or "需退费"/"需补缴" and the money text
    std::optional<ChatMessageChargeItem> settle;  // the charge that evens the balance, when offered
    QList<AAFigureRow> rows;
};

struct AATransferRow {
    ChargeShareTransfer transfer;
    QString money;
    ChatMessageChargeItem settle;
};

struct AAShareContent {
    AAShareMode mode = AAShareMode::inOutBalance;
    // Pay first: charges without payer or receiver, the two cells that list them (none: the cell's
    // place stays empty), and whether the user must still press "continue" before the plan shows.
    bool warning = false;
    std::optional<AAFigureCell> expenseNoPayer;
    std::optional<AAFigureCell> incomeNoReceiver;
    bool showContinue = false;
    bool showDetails = true;  // the plan and the member blocks
    QList<AATransferRow> transfers;
    QList<AAMemberBlock> blocks;
    QString rule;
};

class AAShareContentBuilder {
public:
    // The mode stored per user as 0 or 1; anything else reads as in-out balance.
    static AAShareMode modeOfIndex(int index);

    // `showPayFirst` is the statistics screen's flag: set false the first time pay-first content is
    // built while charges without payer or receiver exist, true when there are none.
    static AAShareContent build(AAShareMode mode, const ChatRoom& room, const ChargeOverviewResponseCharts& charts,
                                std::optional<bool>& showPayFirst, const QDateTime& nowUtc);

    // The settle charges: a member's balance (in-out balance mode) and a planned transfer.
    static ChatMessageChargeItem settleBalance(qint64 memId, const Money& balance, const QDateTime& nowUtc);
    static ChatMessageChargeItem settleTransfer(const ChargeShareTransfer& transfer, const QDateTime& nowUtc);
    // An amount as a decimal with at least one digit after the point: 12.5, 30.0.
    static QString equationText(const Money& amount);
};
