#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/popup_menu_item_model.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_images.h"
#include "app/page/chat_room/view/chat_row_layout.h"
#include "app/page/chat_room/view/chat_row_strips.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/paged_loading/refresh_result.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ChatRowRoom;
class EmptyView;
class ImageItemList;
class PullToRefresh;
class RefreshFooter;
enum class RefreshIndicatorMode;
class QStackedLayout;

// The loaded charges of an overview controller as rows; the rows read the controller each time.
class StatisticsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit StatisticsListModel(ChargeOverviewController* controller, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void reload();

    const ChatMessageItem* messageAt(int row) const;
    // The row opens a new day: the first row, or another day than the row before.
    bool isFirstOfDay(int row) const;
    // The day's totals for a first row (expense always, income when above 0); empty otherwise.
    std::map<ChargeKind, Money> daySums(int row) const;
    ChargeOverviewController* controller() const { return _controller; }
    // The rows were made from the controller's list as long as it is (a page taken in or a charge
    // gone since the last reload and the view still shows the rows before).
    bool inStep() const;

private:
    // The day group a row starts, from the groups worked out at the last reload; null when it
    // starts none. `known` is false when the list changed since (the row is then measured anew).
    const ChargeOverviewController::DayGroup* _groupStartingAt(int row, bool& known) const;

    ChargeOverviewController* _controller;
    std::vector<ChargeOverviewController::DayGroup> _groups;
    // Per row, the index in `_groups` of the group it starts, or -1.
    std::vector<int> _startsGroup;
};

// One row: the day header above the first charge of a day, then the charge as the room's card shows
// it (category icon, title with members, amount struck through when deleted, and payer, the
// description row with the creator) and its pictures; when the row is swiped, the edit and delete
// buttons at its end. Rows are laid out for the view's width, their heights kept until the list or
// the width changes.
class StatisticalListItemCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StatisticalListItemCard(const StatisticsListModel* model, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // "2024-03-04 星期一 第10周" and the sums line of a first row.
    static QString dayTitle(const QDateTime& localTime);
    static QString daySumsText(const std::map<ChargeKind, Money>& sums);
    // The parts of the sums line, each shown on its own: the income (when there is one), the expense.
    static QStringList daySumsParts(const std::map<ChargeKind, Money>& sums);
    // A row `width` px wide: the day header when `daySums` is given, the charge's category icon,
    // title and description, its pictures indented below, a thin line along the bottom.
    static ChatRowLayout buildItemLayout(const ChatRowInputs& inputs, std::optional<qint64> familyId,
                                         const ChatMessageItem& message,
                                         const std::optional<std::map<ChargeKind, Money>>& daySums, double width);
    // The swipe buttons of a row's rectangle: edit, then delete, over at most half the width.
    static std::pair<QRect, QRect> swipeButtons(const QRect& row, int headerHeight);

    // Takes the screen's metrics, theme and the controller's room anew, and forgets the rows laid out.
    void refresh(const QWidget* view);
    // The layout of a row at the width of the rows (the one the rows were last measured at).
    const ChatRowLayout& rowLayout(int row) const;
    double rowWidth() const { return _width; }
    int headerHeight(int row) const;
    void setSwipedRow(int row) { _swipedRow = row; }
    int swipedRow() const { return _swipedRow; }
    ChatRowImages& images() { return _images; }
    RowStripScroller& strips() { return _strips; }

private:
    void _setWidth(double width) const;

    const StatisticsListModel* _model;
    int _swipedRow = -1;
    ChatRoomViewConfig _config;
    std::shared_ptr<const ChatRowRoom> _room;
    mutable ChatRowImages _images;
    RowStripScroller _strips;
    // Rows laid out at `_width`: every row's height, and the layouts of the rows last shown.
    mutable double _width = 0;
    mutable std::vector<int> _heights;
    mutable QHash<int, ChatRowLayout> _layouts;
};

// The charge list of an overview controller, day by day, rows built as they scroll into view.
// Loading and empty placeholders stand in for the rows until there are some.
class ChatRoomStatisticsList : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const ChatMessageItem&, OperationEnum)>;
    struct Options {
        // A tap opens the detail as a sheet rather than a page.
        bool viewInSheet = false;
        // Rows carry the message menu and the swipe buttons.
        bool withMenu = true;
        // Replaces carrying the actions out (view, viewBottom, edit, delete_, copy).
        Action onAction;
    };

    ChatRoomStatisticsList(ChargeOverviewController* controller, Options options, QWidget* parent = nullptr);

    // The action of a row, after turning view into viewBottom in sheet mode.
    void onItemAction(const ChatMessageItem& message, OperationEnum operation);
    // The message menu's entries of a row: copy always, edit and delete with the right to them.
    QList<PopupMenuItemModel> menuItems(const ChatMessageItem& message) const;
    // Opens the message menu of a row (with the menu only) beside the row's charge, for a pointer at
    // `globalPos` (the middle of the charge when none).
    void openMenu(int row, std::optional<QPoint> globalPos = std::nullopt);
    static QString actionText(OperationEnum operation);

    QListView* view() const { return _view; }
    StatisticsListModel* model() const { return _model; }
    StatisticalListItemCard* card() const { return _card; }
    // 0 loading, 1 empty, 2 the rows.
    int shownPage() const;
    // The rows anew from the controller's list; the charge read at the top of the list stays where
    // it was on the screen (rows changed, added or gone above or below it move nothing the user
    // reads); when it went or moved to another time, its nearest neighbour in sight stays instead.
    // At the very top of the list the top stays the top.
    void reload();
    // A tap on a row's picture: the gallery of the charge's pictures opens there (by `opener` when
    // one is set).
    void openPicture(const ChatMessageItem& message, int index);
    void setGalleryOpener(std::function<void(const ImageItemList&, int)> opener) { _galleryOpener = std::move(opener); }

    // Drives the controller from `refresher` and from the end of the rows: a pull reloads, the end
    // loads the next page while `mayLoadMore` allows it and until a page said there is no more. The
    // load-more footer below the last row tells how the paging goes.
    void attachPaging(PullToRefresh* refresher, std::function<bool()> mayLoadMore = {});
    void loadMore();
    RefreshFooter* footer() const { return _footer; }
    RefreshIndicatorMode footerMode() const;

protected:
    // A new size takes the screen's metrics anew.
    void resizeEvent(QResizeEvent* event) override;

private:
    void _perform(const ChatMessageItem& message, OperationEnum operation);
    void _endLoadMore(IndicatorResult result);
    // Notes the charges in sight and where each stands (by their guids: the rows read the
    // controller's list, which has changed by the time the view hears of it).
    void _noteReadRow();
    // The id of the row the keys are on (empty: none), and that row made current again after a reload.
    QString _currentGuid() const;
    void _restoreCurrent(const QString& guid);

    ChargeOverviewController* _controller;
    Options _options;
    StatisticsListModel* _model;
    StatisticalListItemCard* _card;
    QListView* _view;
    QStackedLayout* _pages;
    std::function<bool()> _mayLoadMore;
    RefreshFooter* _footer = nullptr;
    bool _noMore = false;
    bool _loadingMore = false;
    std::function<void(const ImageItemList&, int)> _galleryOpener;
    // The place read: the charges in sight from the first one on, then the one just above them,
    // each with its time and where its charge (below any day header) began on the screen. The first
    // of them still listed at its time keeps that place; none at the very top of the list.
    struct ReadMark {
        QString guid;
        QDateTime time;
        int chargeTop = 0;
    };
    std::vector<ReadMark> _readMarks;
    // True while the rows change and the place is put back: the scroll bar's moves meanwhile are no
    // reader's.
    bool _placing = false;
};
