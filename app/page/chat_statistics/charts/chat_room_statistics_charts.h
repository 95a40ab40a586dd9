#pragma once

#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/statistics_range_type.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ChatRoom;
class QVBoxLayout;

// Where a drill-down from the time section opens: the year, month or day of the row's date; none of
// the three keeps the screen's own range.
struct ChartsDayRange {
    std::optional<StatisticsRangeType> rangeType;
    std::optional<QString> rangeValue;
    std::optional<QDateTime> currentDate;
    bool operator==(const ChartsDayRange&) const = default;
};

// The filters a tap on a chart row opens the charges with. Each carries the kind of the tapping
// section (none for both kinds) and the row's own field; none where the tap opens nothing.
class ChartsDrillDowns {
public:
    // None for no kinds or both; else the first.
    static std::optional<ChargeKind> getFilterChargeKind(const QList<ChargeKind>& kinds);
    // By the date's length: 4 a year, 7 a month, 10 a day.
    static ChartsDayRange dayRange(const QString& date);

    static std::optional<StatisticsFilterData> category(const QList<ChargeKind>& kinds,
                                                        const std::optional<ChargeOverviewResponseChartsCategory>& row,
                                                        const ChatRoom* room, bool firstLevel);
    static std::optional<StatisticsFilterData> member(const QList<ChargeKind>& kinds,
                                                      const std::optional<ChargeOverviewResponseChartsMember>& row);
    static std::optional<StatisticsFilterData> creator(const QList<ChargeKind>& kinds,
                                                       const std::optional<ChargeOverviewResponseChartsMember>& row);
    // Never none: a row without a member opens the charges without a payer or receiver.
    static StatisticsFilterData cashier(const QList<ChargeKind>& kinds,
                                        const std::optional<ChargeOverviewResponseChartsMember>& row);
    static StatisticsFilterData cashierShare(const QList<ChargeKind>& kinds,
                                             const std::optional<ChargeOverviewResponseChartsMember>& row);
    // `option` is shop, project or currency.
    static std::optional<StatisticsFilterData> textField(const QList<ChargeKind>& kinds,
                                                         const std::optional<ChargeOverviewResponseChartsTextField>& row,
                                                         ChargePanelAboveOption option);
    // Never none: a row without a readable place opens the charges without a location.
    static StatisticsFilterData location(const QList<ChargeKind>& kinds,
                                         const std::optional<ChargeOverviewResponseChartsLocation>& row);
};

// The charts tab of the statistics screen: from one chart answer, the time section and the ten
// grouped sections (categories, members, shop, project, location, currency, payer or receiver,
// payer/receiver shares, creator) in a column; a tap on a row opens its charges through the
// drill-down. Every answer builds fresh sections; while there is none the tab says it is loading.
class ChatRoomStatisticsCharts : public QWidget {
    Q_OBJECT
public:
    using DrillDown = std::function<void(const StatisticsFilterData& filter, const ChartsDayRange& range)>;

    struct Args {
        // The ledger: names, pictures and the currency; none names from the rows alone.
        std::shared_ptr<ChatRoom> room;
        // The range currently shown.
        std::function<StatisticsRangeType()> rangeType;
        // None where taps open nothing.
        DrillDown drillDown;
        // Whether the tab scrolls by itself (false where a page scrolls it whole).
        bool ownScrolling = true;
    };

    explicit ChatRoomStatisticsCharts(Args args, QWidget* parent = nullptr);

    void setCharts(const std::optional<ChargeOverviewResponseCharts>& charts);
    bool isLoading() const { return !_charts; }
    // The sections of the current answer in column order (hidden ones included), then the bottom
    // padding when there is one.
    const QList<QWidget*>& sections() const { return _sections; }
    QWidget* bottomPadding() const { return _bottomPadding; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();
    void _open(const std::optional<StatisticsFilterData>& filter, const ChartsDayRange& range = {});

    Args _args;
    std::optional<ChargeOverviewResponseCharts> _charts;
    QWidget* _content = nullptr;
    QVBoxLayout* _layout = nullptr;
    QList<QWidget*> _sections;
    QWidget* _bottomPadding = nullptr;
};
