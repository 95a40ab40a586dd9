#pragma once

#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/page/chat_statistics/controller/statistics_sheets.h"
#include "app/page/widgets/custom_popup_menu.h"
#include "common/utils/operation/operation_enum.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class FamilyController;
class ChatController;
class ChargeOverviewController;
class ChatRoom;
class ChatRoomController;
class ChatRoomStatisticsAAShare;
class ChatRoomStatisticsList;
class ElidedLabel;
class PullToRefresh;
class QLabel;
class QStackedWidget;
class QToolButton;
class StatisticsCollapsingBox;
class StatisticsHeader;
class StatisticsTabBar;

// The tabs of the statistics screen, in the order the saved tab index counts them.
enum class StatisticsTabBars { items, charts, aaShare };

// The statistics screen of one ledger: the header with range and totals, then the charge list, the
// charts and the shared-expense tabs. In sheet mode (the list sheet of a drill-down) it has only the
// list and charts, a close button and no menu, and leaves the saved tab alone.
class ChatroomStatisticsPage : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::optional<qint64> familyId;
        std::shared_ptr<ChatRoomController> roomController;
        std::optional<StatisticsFilterData> filter;
        std::optional<StatisticsRangeType> dateRangeType;
        std::optional<QString> dateRangeValue;
        std::optional<QDateTime> currentDate;
        bool isDialog = false;
    };

    // The route's screen: the ledger and range type from the route's parameters.
    ChatroomStatisticsPage(FamilyController* families, ChatController* chat, QWidget* parent = nullptr);
    ChatroomStatisticsPage(FamilyController* families, ChatController* chat, Args args, QWidget* parent = nullptr);
    ~ChatroomStatisticsPage() override;

    // The list sheet: this screen in its sheet mode, 0.85 of the window high, for the request's
    // ledger, range and filter; ends when the sheet closes.
    static QCoro::Task<void> showChargeListDialog(FamilyController* families, ChatController* chat,
                                                  StatisticsListSheetRequest request);

    const QList<StatisticsTabBars>& statisticsTabBars() const { return _tabs; }
    int currentTab() const;
    QString titleText() const;
    ChargeOverviewController* controller() const { return _controller.get(); }
    StatisticsHeader* header() const { return _header; }
    ChatRoomStatisticsList* list() const { return _list; }
    StatisticsTabBar* tabBar() const { return _tabBar; }
    // The header's box: how far the header has scrolled away.
    StatisticsCollapsingBox* headerBox() const { return _headerBox; }
    QToolButton* menuButton() const { return _menuButton; }
    PullToRefresh* refresher() const { return _refresher; }

    // The app-bar menu's entries: export, then (outside sheet mode) the deleted charges.
    QList<PopupMenuItemModel> menuItems() const;
    QList<OperationEnum> menuOperations() const;
    void onPopMenuClick(OperationEnum action);
    // A tab chosen on the tab bar.
    void selectTab(int index);
    // The list reached its end: the next page, on the list tab only, until there is no more.
    void loadMore();
    // The failure view (with its reload button) stands in for the current tab: the last load
    // failed and the tab has nothing of the range to show.
    bool showsFailure() const;
    QWidget* failureView() const { return _failure; }

protected:
    void showEvent(QShowEvent* event) override;
    // F5 on the desktop reloads as a pull-down does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    FamilyController* _families;
    ChatController* _chat;
    void _build();
    void _updateTitle();
    void _showPage();

    Args _args;
    QList<StatisticsTabBars> _tabs;
    int _tabIndex = 0;
    qint64 _familyId = 0;
    std::shared_ptr<ChatRoom> _room;
    std::unique_ptr<ChargeOverviewController> _controller;
    ElidedLabel* _title = nullptr;
    QToolButton* _menuButton = nullptr;
    CustomPopupMenuController _menu;
    StatisticsHeader* _header = nullptr;
    StatisticsCollapsingBox* _headerBox = nullptr;
    StatisticsTabBar* _tabBar = nullptr;
    QStackedWidget* _pages = nullptr;
    ChatRoomStatisticsList* _list = nullptr;
    ChatRoomStatisticsAAShare* _aaShare = nullptr;
    QWidget* _failure = nullptr;
    PullToRefresh* _refresher = nullptr;
};
