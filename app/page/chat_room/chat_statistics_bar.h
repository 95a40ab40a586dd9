#pragma once

#include "app/core/network_api/charge/charge_overview_response_statistics.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class ChatRoom;
class StatisticsRowLayout;

// The ledger's totals under the chat room's app bar: expense and income of the cached range, with a
// button that opens the ledger's statistics. Tab reaches the bar, and Enter or Space opens them too.
class ChatStatisticsBar : public QWidget {
public:
    static constexpr int kButtonSize = 43;
    // Kept off each half of the totals line (the home's line keeps none).
    static constexpr int kSideMargin = 43;

    explicit ChatStatisticsBar(QWidget* parent = nullptr);

    // Rebuilds for ledger `familyId` with the cached totals and the hidden ones of its room `room`
    // (none without a listed room).
    void refresh(qint64 familyId, const ChatRoom* room);
    StatisticsRowLayout* row() const;
    // Opens the ledger's statistics with the range of the totals shown.
    void gotoChatRoomStatistics() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 _familyId = -1;
    std::optional<ChargeOverviewResponseStatistics> _statistics;
    QPointer<StatisticsRowLayout> _row;
};
