/*
 * Rebuilds the row of totals on each refresh and folds the bar to zero height when
 * HomeStatistics::collect returns nothing.
 */
#include "app/page/home/tab_home_statistics_bar.h"

#include "app/page/widgets/statistics_row_layout.h"

#include <QVBoxLayout>

TabHomeStatisticsBar::TabHomeStatisticsBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabHomeStatisticsBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFixedHeight(0);
}

void TabHomeStatisticsBar::refresh(const ChargeGlobalOption& option, const HomeLedgerList& ledgers) {
    _statistics = HomeStatistics::collect(option, ledgers);
    // Deleting the row also clears the QPointer, so after a refresh without statistics row()
    // returns null instead of a dangling pointer.
    delete _row;
    if (!_statistics) {
        setFixedHeight(0);
        return;
    }
    _row = buildStatisticsRowLayout(_statistics->hideExpense, _statistics->hideIncome, _statistics->range,
                                    _statistics->totals, 0);
    layout()->addWidget(_row);
    setFixedHeight(_row->height());
}
