#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/page/chat_room/view/message_actions.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/utils/widgets/charge_kind_colors.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QStackedLayout>

namespace {

constexpr int kListRowHeight = 9 + 22 + 22 + 9;
constexpr int kListHeaderHeight = 14 + 20 + 5;
constexpr int kListLeft = 16;
// How far a row is dragged to the left before its buttons show.
constexpr int kListSwipeDistance = 40;

QDateTime listLocalTime(const ChatMessageItem& message) {
    return ChatMessageChargeItemExtension::chargeLocalTime(*message.chargeItem());
}

int listDay(const ChatMessageItem& message) {
    return message.chargeItem() ? DateTimeHelper::intDate(listLocalTime(message)) : 0;
}

QString listMoneyNumber(const Money& money) {
    return formatNumber(money.toDouble());
}

// The category picture on its circle; web pictures are not fetched here, their rows show the bag.
QPixmap listCategoryPicture(const ChatMessageChargeItem& charge, std::optional<qint64> familyId, int size,
                            qreal ratio) {
    QString path = ChatMessageChargeItemExtension::getChargeIconUrl(charge, familyId);
    if (assetFilePath(path).isEmpty() || !QFile::exists(assetFilePath(path))) {
        path = ChatRoomDirectory::kDefaultCategoryIcon;
    }
    const QString key = QStringLiteral("statistics-icon:%1:%2:%3").arg(path).arg(size).arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(assetFilePath(path));
        if (!pixmap.isNull()) {
            pixmap = pixmap.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(ratio);
            QPixmapCache::insert(key, pixmap);
        }
    }
    return pixmap;
}

}  // namespace

// ---- model ----

StatisticsListModel::StatisticsListModel(ChargeOverviewController* controller, QObject* parent)
    : QAbstractListModel(parent), _controller(controller) {}

int StatisticsListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !_controller->chargeList) {
        return 0;
    }
    return static_cast<int>(_controller->chargeList->size());
}

QVariant StatisticsListModel::data(const QModelIndex& index, int role) const {
    const ChatMessageItem* message = messageAt(index.row());
    if (message == nullptr || !message->chargeItem()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return ChatMessageChargeItemExtension::getShortText(*message->chargeItem(), _controller->chatRoom.get());
    }
    return {};
}

void StatisticsListModel::reload() {
    beginResetModel();
    // The day headers and their sums, once for the whole list instead of per row as it is drawn.
    _groups = _controller->dayGroups();
    _startsGroup.assign(_controller->chargeList ? _controller->chargeList->size() : 0, -1);
    for (std::size_t i = 0; i < _groups.size(); ++i) {
        _startsGroup[static_cast<std::size_t>(_groups[i].first)] = static_cast<int>(i);
    }
    endResetModel();
}

const ChargeOverviewController::DayGroup* StatisticsListModel::_groupStartingAt(int row, bool& known) const {
    known = _controller->chargeList && _startsGroup.size() == _controller->chargeList->size() && row >= 0 &&
            row < static_cast<int>(_startsGroup.size());
    if (!known) {
        return nullptr;
    }
    const int group = _startsGroup[static_cast<std::size_t>(row)];
    return group >= 0 ? &_groups[static_cast<std::size_t>(group)] : nullptr;
}

const ChatMessageItem* StatisticsListModel::messageAt(int row) const {
    if (!_controller->chargeList || row < 0 || row >= static_cast<int>(_controller->chargeList->size())) {
        return nullptr;
    }
    return &(*_controller->chargeList)[static_cast<std::size_t>(row)];
}

bool StatisticsListModel::isFirstOfDay(int row) const {
    bool known = false;
    if (const auto* group = _groupStartingAt(row, known); known) {
        return group != nullptr;
    }
    const ChatMessageItem* message = messageAt(row);
    if (message == nullptr || !message->chargeItem()) {
        return false;
    }
    return row == 0 || listDay(*messageAt(row - 1)) != listDay(*message);
}

std::map<ChargeKind, Money> StatisticsListModel::daySums(int row) const {
    bool known = false;
    if (const auto* group = _groupStartingAt(row, known); known) {
        return group != nullptr ? group->sums() : std::map<ChargeKind, Money>{};
    }
    if (!isFirstOfDay(row)) {
        return {};
    }
    return _controller->sumByChargeKind(row, listDay(*messageAt(row)));
}

// ---- card ----

StatisticalListItemCard::StatisticalListItemCard(const StatisticsListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

int StatisticalListItemCard::headerHeight(int row) const {
    return _model->isFirstOfDay(row) ? kListHeaderHeight : 0;
}

QSize StatisticalListItemCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // No width of its own: the view lays rows out as wide as its viewport, so a row measured before
    // the scroll bar came never reaches under it.
    return {0, headerHeight(index.row()) + kListRowHeight};
}

QString StatisticalListItemCard::dayTitle(const QDateTime& localTime) {
    QString text = DateTimeUtil::localeFormatDate(
        localTime, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"), QStringLiteral("-"),
                    QStringLiteral("dd"), QStringLiteral(" "), QStringLiteral("DD")});
    if (localTime.date().dayOfWeek() == Qt::Monday) {
        text += DateTimeUtil::weekNameOfYear(localTime);
    }
    return text;
}

QString StatisticalListItemCard::daySumsText(const std::map<ChargeKind, Money>& sums) {
    const auto texts = S::current();
    QStringList parts;
    if (const auto income = sums.find(ChargeKind::income); income != sums.end()) {
        parts << texts->income() + QStringLiteral(": ") + listMoneyNumber(income->second);
    }
    const auto expense = sums.find(ChargeKind::expense);
    parts << texts->expense() + QStringLiteral(": ") +
                 listMoneyNumber(expense != sums.end() ? expense->second : Money());
    return parts.join(QStringLiteral("  "));
}

std::pair<QRect, QRect> StatisticalListItemCard::swipeButtons(const QRect& row, int headerHeight) {
    const QRect content = row.adjusted(0, headerHeight, 0, 0);
    const int width = std::min(content.width() / 2, 160) / 2;
    const QRect remove(content.right() - width + 1, content.top(), width, content.height());
    const QRect edit(remove.left() - width, content.top(), width, content.height());
    return {edit, remove};
}

void StatisticalListItemCard::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const ChatMessageItem* message = _model->messageAt(index.row());
    if (message == nullptr || !message->chargeItem()) {
        return;
    }
    const ChatMessageChargeItem& charge = *message->chargeItem();
    const ChargeOverviewController* controller = _model->controller();
    const AppThemeExtension& ext = getAppThemeExt(qobject_cast<const QWidget*>(option.widget));
    const ChatRoom* room = controller->chatRoom.get();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    painter->fillRect(rect, ext.white);
    QFont base = option.font;

    int top = rect.top();
    const int header = headerHeight(index.row());
    if (header > 0) {
        const QRect line(rect.left() + kListLeft, top + 14, rect.width() - kListLeft - 12, 20);
        QFont dayFont = base;
        dayFont.setPixelSize(14);
        painter->setFont(dayFont);
        painter->setPen(ext.black06);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, dayTitle(listLocalTime(*message)));
        QFont sumFont = base;
        sumFont.setPixelSize(12);
        painter->setFont(sumFont);
        painter->setPen(ext.gray99);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, daySumsText(_model->daySums(index.row())));
        top += header;
    }

    const QRect body(rect.left() + kListLeft, top + 9, rect.width() - kListLeft - 16, kListRowHeight - 18);
    // The category icon: the picture on a circle of the kind's colour.
    const QRect circle(body.left(), body.top() + (body.height() - 34) / 2, 34, 34);
    painter->setPen(Qt::NoPen);
    painter->setBrush(getChargeColor(charge.chargeKind()).value_or(ext.grayC7));
    painter->drawEllipse(circle);
    const QPixmap picture = listCategoryPicture(charge, controller->familyId, 24, painter->device()->devicePixelRatioF());
    if (!picture.isNull()) {
        const QRect box(circle.center().x() - 11, circle.center().y() - 11, 24, 24);
        painter->drawPixmap(box, picture);
    }

    const QRect text(circle.right() + 9, body.top(), body.right() - circle.right() - 9, body.height());
    const QRect title(text.left(), text.top(), text.width(), 22);
    const QRect desc(text.left(), text.top() + 22, text.width(), 22);
    QFont titleFont = base;
    titleFont.setPointSizeF(11.5);
    QFont moneyFont = titleFont;
    moneyFont.setBold(true);
    const bool deleted = message->serverStatus() == 99;
    moneyFont.setStrikeOut(deleted);
    const QString money = ChatMessageChargeItemExtension::getChargeMoneyShortText(charge, room, true);
    painter->setFont(moneyFont);
    painter->setPen(charge.chargeKind() == ChargeKind::income ? ext.orange : ext.green09);
    const int moneyWidth = QFontMetrics(moneyFont).horizontalAdvance(money) + 4;
    painter->drawText(title, Qt::AlignRight | Qt::AlignVCenter, money);
    painter->setFont(titleFont);
    painter->setPen(ext.black06);
    QString titleText = ChatMessageChargeItemExtension::getCategoryName(charge, room);
    const auto members = ChatMessageChargeItemExtension::getChargeMemberText(
        charge, room ? std::optional<QList<ChatMember>>(room->chatMembers()) : std::nullopt);
    if (members && !members->isEmpty()) {
        titleText += QStringLiteral("  ") + *members;
    }
    painter->drawText(title.adjusted(0, 0, -moneyWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(titleText, Qt::ElideRight, title.width() - moneyWidth));
    QFont descFont = base;
    descFont.setPointSizeF(9.5);
    painter->setFont(descFont);
    painter->setPen(ext.gray99);
    QString descText = DateTimeUtil::formatTimeString(listLocalTime(*message), false);
    for (const auto& part : {charge.chargeDesc(), charge.chargeShop(), charge.chargeProject()}) {
        if (part && !part->isEmpty()) {
            descText += QStringLiteral("  ") + *part;
        }
    }
    painter->drawText(desc, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(descFont).elidedText(descText, Qt::ElideRight, desc.width()));

    // The bottom border.
    painter->setPen(QPen(ext.grayED, 0.5));
    painter->drawLine(QPointF(rect.left() + kListLeft, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));

    if (index.row() == _swipedRow) {
        const auto [edit, remove] = swipeButtons(rect, header);
        QFont buttonFont = base;
        buttonFont.setPointSizeF(11);
        painter->setFont(buttonFont);
        painter->fillRect(edit, QColor(0xFF5A5A5A));
        painter->fillRect(remove, QColor(0xFFF62323));
        painter->setPen(Qt::white);
        painter->drawText(edit, Qt::AlignCenter, ChatRoomStatisticsList::actionText(OperationEnum::edit));
        painter->drawText(remove, Qt::AlignCenter, ChatRoomStatisticsList::actionText(OperationEnum::delete_));
    }
    painter->restore();
}

// ---- list ----

namespace {

// The row view: a tap views, a long press or a secondary click opens the message menu, a drag to the
// left shows the swipe buttons. With paging attached, the load-more footer follows the last row.
class StatisticsRowsView : public QListView {
public:
    StatisticsRowsView(ChatRoomStatisticsList* list, bool withMenu) : QListView(list), _list(list), _withMenu(withMenu) {
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(false);
        // Rows are measured and painted only as they come into view.
        setLayoutMode(QListView::Batched);
        setBatchSize(100);
        setUniformItemSizes(false);
    }

    void setFooter(RefreshFooter* footer) {
        _footer = footer;
        _footer->setParent(viewport());
        updateGeometries();
    }
    // The footer is a space below the rows: at the end of rows that scroll, where reaching it loads
    // more, and below any rows while it has something to tell.
    int footerSpace() const {
        if (_footer == nullptr || model() == nullptr || model()->rowCount() == 0) {
            return 0;
        }
        const bool telling = _footer->mode() != RefreshIndicatorMode::inactive;
        return telling || contentsSize().height() > viewport()->height() ? _footer->sizeHint().height() : 0;
    }
    // True while the view puts its position back after a new layout: no scroll of the user's.
    bool keepingPlace() const { return _keepingPlace; }
    // The footer's text changed: it may take or give back its space.
    void footerChanged() { updateGeometries(); }

    // The message's box on the screen: the row without its day header.
    QRect contentGlobal(int row) const {
        const QRect rect = visualRect(model()->index(row, 0));
        const QRect content = rect.adjusted(0, _list->card()->headerHeight(row), 0, 0);
        return QRect(viewport()->mapToGlobal(content.topLeft()), content.size());
    }

protected:
    void updateGeometries() override {
        // The list's own layout sets the range without the footer and clamps the position to it: a
        // view scrolled down to the footer keeps its place.
        const int position = verticalScrollBar()->value();
        _keepingPlace = true;
        QListView::updateGeometries();
        const int space = footerSpace();
        if (space > 0) {
            verticalScrollBar()->setRange(0, std::max(0, contentsSize().height() + space - viewport()->height()));
            verticalScrollBar()->setValue(position);
        }
        _keepingPlace = false;
        _placeFooter();
    }
    void scrollContentsBy(int dx, int dy) override {
        QListView::scrollContentsBy(dx, dy);
        _placeFooter();
    }
    void wheelEvent(QWheelEvent* event) override {
        // Turned on past the end (a list that does not scroll too) asks for more.
        const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
        QListView::wheelEvent(event);
        if (atEnd && event->angleDelta().y() < 0) {
            _list->loadMore();
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        _pressAt = event->position().toPoint();
        _pressRow = indexAt(_pressAt).row();
        _dragged = false;
        _held = false;
        const int generation = ++_pressGeneration;
        if (event->button() == Qt::LeftButton && _withMenu && _pressRow >= 0) {
            const QPoint global = event->globalPosition().toPoint();
            Clock::singleShot(TapArea::longPressMs, this, [this, generation, global] {
                if (generation == _pressGeneration && !_dragged) {
                    // The menu opens as the press is held; its release taps nothing.
                    _held = true;
                    _list->openMenu(_pressRow, global);
                }
            });
        }
        QListView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->position().toPoint() - _pressAt).manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) {
            ++_pressGeneration;  // no long press once the pointer moved
        }
        if (_withMenu && _pressRow >= 0 && (event->buttons() & Qt::LeftButton) &&
            _pressAt.x() - event->position().toPoint().x() > kListSwipeDistance) {
            _dragged = true;
            _list->card()->setSwipedRow(_pressRow);
            viewport()->update();
            return;
        }
        QListView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++_pressGeneration;
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || _dragged || std::exchange(_held, false)) {
            return;
        }
        const QModelIndex index = indexAt(event->position().toPoint());
        const ChatMessageItem* message = _list->model()->messageAt(index.row());
        StatisticalListItemCard* card = _list->card();
        if (message == nullptr) {
            return;
        }
        if (card->swipedRow() >= 0) {
            const int swiped = card->swipedRow();
            card->setSwipedRow(-1);  // a button first closes the panel
            viewport()->update();
            if (swiped == index.row()) {
                const auto [edit, remove] =
                    StatisticalListItemCard::swipeButtons(visualRect(index), card->headerHeight(index.row()));
                if (edit.contains(event->position().toPoint())) {
                    _list->onItemAction(*message, OperationEnum::edit);
                } else if (remove.contains(event->position().toPoint())) {
                    _list->onItemAction(*message, OperationEnum::delete_);
                }
            }
            return;
        }
        if (_withMenu) {
            _list->onItemAction(*message, OperationEnum::view);
        } else {
            // Rows without the menu open their detail as a sheet.
            _list->onItemAction(*message, OperationEnum::viewBottom);
        }
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        const int row = indexAt(event->pos()).row();
        if (_withMenu && row >= 0) {
            _list->openMenu(row, event->globalPos());
        }
        event->accept();
    }

private:
    void _placeFooter() {
        if (_footer == nullptr) {
            return;
        }
        const int space = footerSpace();
        _footer->setVisible(space > 0);
        if (space > 0) {
            _footer->setGeometry(0, contentsSize().height() - verticalOffset(), viewport()->width(), space);
        }
    }

    ChatRoomStatisticsList* _list;
    bool _withMenu;
    QPointer<RefreshFooter> _footer;
    bool _keepingPlace = false;
    QPoint _pressAt;
    int _pressRow = -1;
    bool _dragged = false;
    bool _held = false;
    // Counts presses, releases and moves, so a long press that came too late does nothing.
    int _pressGeneration = 0;
};

StatisticsRowsView* rowsView(QListView* view) {
    return static_cast<StatisticsRowsView*>(view);
}

}  // namespace

ChatRoomStatisticsList::ChatRoomStatisticsList(ChargeOverviewController* controller, Options options, QWidget* parent)
    : QWidget(parent), _controller(controller), _options(std::move(options)) {
    _model = new StatisticsListModel(_controller, this);
    _card = new StatisticalListItemCard(_model, this);
    _view = new StatisticsRowsView(this, _options.withMenu);
    _view->setModel(_model);
    _view->setItemDelegate(_card);
    _pages = new QStackedLayout(this);
    _pages->addWidget(EmptyView::loading());
    _pages->addWidget(EmptyView::empty());
    _pages->addWidget(_view);
    connect(_controller, &ChargeOverviewController::operationStream, this, &ChatRoomStatisticsList::reload);
    reload();
}

void ChatRoomStatisticsList::reload() {
    _card->setSwipedRow(-1);
    _model->reload();
    _pages->setCurrentIndex(!_controller->chargeList ? 0 : _controller->chargeList->empty() ? 1 : 2);
}

void ChatRoomStatisticsList::attachPaging(PullToRefresh* refresher, std::function<bool()> mayLoadMore) {
    _mayLoadMore = std::move(mayLoadMore);
    _footer = new RefreshFooter(this);
    rowsView(_view)->setFooter(_footer);
    refresher->setOnRefresh([this] {
        _endLoadMore(IndicatorResult::none);
        startGuarded(_controller->loadRemote(true), QStringLiteral("statistics refresh"));
    });
    connect(_controller, &ChargeOverviewController::refreshFinished, refresher, [refresher](IndicatorResult result) {
        if (refresher->isRefreshing()) {
            refresher->finishRefresh(result);
        }
    });
    connect(_controller, &ChargeOverviewController::refreshFinished, this, [this] {
        // A first page (of a pull, a range or a filter) starts the paging over.
        if (_controller->currentPage <= 1 && !_loadingMore) {
            _endLoadMore(IndicatorResult::none);
        }
    });
    connect(_controller, &ChargeOverviewController::loadMoreFinished, this, &ChatRoomStatisticsList::_endLoadMore);
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == _view->verticalScrollBar()->maximum() && !rowsView(_view)->keepingPlace()) {
            loadMore();
        }
    });
}

void ChatRoomStatisticsList::loadMore() {
    if (_noMore || _loadingMore || (_mayLoadMore && !_mayLoadMore())) {
        return;
    }
    _loadingMore = true;
    if (_footer != nullptr) {
        _footer->setMode(RefreshIndicatorMode::processing);
        rowsView(_view)->footerChanged();
    }
    startGuarded(_controller->loadMoreData(), QStringLiteral("statistics load more"));
}

void ChatRoomStatisticsList::_endLoadMore(IndicatorResult result) {
    _loadingMore = false;
    _noMore = result == IndicatorResult::noMore;
    if (_footer == nullptr) {
        return;
    }
    // A page that came is shown by its rows; the end of the list and a failure stay in sight (the
    // next turn past the end tries again after a failure).
    _footer->setMode(result == IndicatorResult::noMore ? RefreshIndicatorMode::noMore
                     : result == IndicatorResult::fail ? RefreshIndicatorMode::failed
                                                       : RefreshIndicatorMode::inactive);
    rowsView(_view)->footerChanged();
}

RefreshIndicatorMode ChatRoomStatisticsList::footerMode() const {
    return _footer != nullptr ? _footer->mode() : RefreshIndicatorMode::inactive;
}

int ChatRoomStatisticsList::shownPage() const {
    return _pages->currentIndex();
}

QString ChatRoomStatisticsList::actionText(OperationEnum operation) {
    switch (operation) {
    case OperationEnum::edit:
        return S::current()->statisticsListEdit();
    case OperationEnum::delete_:
        return S::current()->statisticsListDelete();
    case OperationEnum::copy:
        return S::current()->statisticsListCopy();
    default:
        return enumText(operation);
    }
}

QList<PopupMenuItemModel> ChatRoomStatisticsList::menuItems(const ChatMessageItem& message) const {
    return getChargeMenuItems(ChatMessageItemExtension::canEditOrDeleteCharge(message, _controller->chatRoom.get()));
}

void ChatRoomStatisticsList::openMenu(int row, std::optional<QPoint> globalPos) {
    const ChatMessageItem* message = _model->messageAt(row);
    if (!_options.withMenu || message == nullptr) {
        return;
    }
    const QRect box = rowsView(_view)->contentGlobal(row);
    const QPointer<ChatRoomStatisticsList> self(this);
    const ChatMessageMenu menu(*message, menuItems(*message),
                               [self](ChatMessageItem chosen, OperationEnum action) -> QCoro::Task<bool> {
                                   if (self) {
                                       self->onItemAction(chosen, action);
                                   }
                                   co_return self != nullptr;
                               });
    startGuarded(menu.showMessagePopupMenu(this, getAppThemeExt(this).gray4C, globalPos.value_or(box.center()), box),
                 QStringLiteral("statistics menu"));
}

void ChatRoomStatisticsList::onItemAction(const ChatMessageItem& message, OperationEnum operation) {
    if (_options.viewInSheet && operation == OperationEnum::view) {
        operation = OperationEnum::viewBottom;
    }
    if (_options.onAction) {
        _options.onAction(message, operation);
        return;
    }
    _perform(message, operation);
}

void ChatRoomStatisticsList::_perform(const ChatMessageItem& message, OperationEnum operation) {
    // The room's own message actions: the detail page or sheet, the editor, the deletion and the
    // copy, as a message of the chat room has them.
    startGuarded(onMessageItemActionEvent(message, operation, _controller->chatRoom, false, {}, _controller->roomController),
                 QStringLiteral("statistics action"));
}
