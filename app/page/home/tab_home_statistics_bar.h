#pragma once

#include "app/page/home/home_statistics.h"

#include <QPointer>
#include <QWidget>

#include "app/page/widgets/statistics_row_layout.h"

// The totals of all the user's ledgers over the global range, per currency, above the ledger cards.
// It takes no space while the user's options switch it off.
class TabHomeStatisticsBar : public QWidget {
    Q_OBJECT
public:
    explicit TabHomeStatisticsBar(QWidget* parent = nullptr);

    void refresh(const ChargeGlobalOption& option, const HomeLedgerList& ledgers);
    const std::optional<HomeStatistics>& statistics() const { return _statistics; }
    StatisticsRowLayout* row() const { return _row; }

private:
    std::optional<HomeStatistics> _statistics;
    QPointer<StatisticsRowLayout> _row;
};
