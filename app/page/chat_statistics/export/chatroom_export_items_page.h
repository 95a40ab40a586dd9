#pragma once

#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/page/chat_statistics/export/export_picture_scale.h"
#include "app/page/chat_statistics/tables/charge_overview_csv.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class FamilyController;
class ChatController;
class ChargeOverviewController;
class ChatRoomStatisticsCharts;
struct ListShortfall;
class ExportChargeRows;
class FittedNameLabel;
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class StatisticsHeader;

// The printable overview of a ledger's range: name, members, the range with its totals, the
// filter and every charge of the range, oldest first; saved whole as one picture, or its charges
// (and, with the switch, the chart tables) exported as CSV. Its controller loads a whole range at
// once: up to 100,000 charges a page, every page, ranges of at most 366 days.
class ChatroomExportItemsPage : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 familyId = 0;
        std::optional<StatisticsRangeType> rangeType;
        std::optional<QString> dateRange;
        std::optional<QDateTime> currentDate;
        std::optional<StatisticsFilterData> filter;
    };

    // The route's page: `familyId` and the arguments the statistics screen hands over.
    ChatroomExportItemsPage(FamilyController* families, ChatController* chat, QWidget* parent = nullptr);
    ChatroomExportItemsPage(FamilyController* families, ChatController* chat, Args args, QWidget* parent = nullptr);
    ~ChatroomExportItemsPage() override;

    ChargeOverviewController* controller() const { return _controller.get(); }
    StatisticsHeader* header() const { return _header; }
    ExportChargeRows* rows() const { return _rows; }
    // The charts tab inside the picture, shown while the switch is on.
    ChatRoomStatisticsCharts* charts() const { return _charts; }
    // The rendering unit of the picture.
    QWidget* pictureArea() const { return _pictureArea; }
    QAbstractButton* chartSwitch() const { return _chartSwitch; }
    bool showCharts() const { return _showCharts; }
    void setShowCharts(bool on);

    // The CSV export, with the chart tables while the switch is on: the rest of the range is
    // loaded first; a list that stays incomplete is exported as it is after a warning that says
    // how much of the range it holds. The export's answer (it tells its own success or failure).
    QCoro::Task<Expected<Done, CsvExportError>> doSubmit();
    // The warning of an export whose list lacks charges: the server's count (or "?") and the count loaded.
    static QString incompleteText(const ListShortfall& shortfall);
    // The picture of the whole area: warned and scaled down past the system's limit; true when saved.
    QCoro::Task<bool> doSavePicture();
    // The picture at `ratio`; a null image when it cannot be made.
    QImage renderPicture(double ratio) const;

    static ExportPicturePlatform platform();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    void _fitMemberNames();
    void _refresh();
    QCoro::Task<void> _load();

    Args _args;
    std::unique_ptr<ChargeOverviewController> _controller;
    bool _showCharts = false;
    QScrollArea* _scroll = nullptr;
    QWidget* _pictureArea = nullptr;
    QLabel* _name = nullptr;
    QWidget* _members = nullptr;
    std::vector<FittedNameLabel*> _memberNames;
    // The save-picture and export buttons, each 30 % of the working width.
    std::vector<QPushButton*> _actionButtons;
    StatisticsHeader* _header = nullptr;
    QWidget* _filterRow = nullptr;
    QLabel* _filterText = nullptr;
    ExportChargeRows* _rows = nullptr;
    ChatRoomStatisticsCharts* _charts = nullptr;
    QWidget* _chartsGap = nullptr;
    QAbstractButton* _chartSwitch = nullptr;
    Lifetime _life;
};
