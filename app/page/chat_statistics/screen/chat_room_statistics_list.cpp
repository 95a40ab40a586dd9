#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_room/view/chat_charge_card_layout.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/page/chat_room/view/message_actions.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QStackedLayout>

namespace {

// How far a row is dragged to the left before its buttons show.
constexpr int kListSwipeDistance = 40;

// The rest of a click sequence after an action that closed something: a press within the
// double-click interval of the press that chose the action (by the events' own time stamps) reaches
// nothing, and neither does its release. Presses without a time stamp (0) are never held back.
class ListClickHold {
public:
    void close(quint64 press) { _closingPress = press; }
    bool holds(const QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease) {
            return std::exchange(_heldPress, false);
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) {
            return false;
        }
        const quint64 at = static_cast<const QMouseEvent*>(event)->timestamp();
        const auto interval = quint64(std::max(0, QApplication::doubleClickInterval()));
        if (at != 0 && _closingPress != 0 && at >= _closingPress && at - _closingPress < interval) {
            _heldPress = true;
            return true;
        }
        if (at != 0) {
            _closingPress = 0;
        }
        _heldPress = false;
        return false;
    }

private:
    quint64 _closingPress = 0;
    bool _heldPress = false;
};

}  // namespace

// ---- list ----

namespace {

// The row view: a tap views, a long press or a secondary click opens the message menu, a drag to the
// left shows the swipe buttons. With paging attached, the load-more footer follows the last row.
// The keys are on one row, the current one, ringed: the arrows move it, Enter or Space does what a
// tap does, the menu key or Shift+F10 opens its menu, Escape leaves it.
class StatisticsRowsView : public QListView {
public:
    StatisticsRowsView(ChatRoomStatisticsList* list, bool withMenu) : QListView(list), _list(list), _withMenu(withMenu) {
        // The ring goes round the current row, not round the whole list.
        FocusRing::setDrawnByItself(this);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(false);
        // Rows are measured and painted only as they come into view.
        setLayoutMode(QListView::Batched);
        setBatchSize(100);
        setUniformItemSizes(false);
        // Rows are measured again for a new width: pictures and members may scroll at one width only.
        setResizeMode(QListView::Adjust);
        viewport()->installEventFilter(this);
    }

    // The rows see the pointer before any other watcher of theirs (a pull at the top takes the moves
    // and the release of its drag): a press that moved is no long press, whoever scrolls for it.
    void seePointerFirst() {
        viewport()->removeEventFilter(this);
        viewport()->installEventFilter(this);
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

    // The message of the current row, to find it again once the rows are made anew.
    const QString& currentGuid() const { return _currentGuid; }
    // Makes the row of `guid` current again, where the rows are now, without moving them.
    void restoreCurrent(const QString& guid) {
        const int count = model() != nullptr ? model()->rowCount() : 0;
        for (int row = 0; row < count && !guid.isEmpty(); ++row) {
            if (const ChatMessageItem* message = _list->model()->messageAt(row); message != nullptr && message->guid() == guid) {
                _setCurrentQuietly(model()->index(row, 0));
                return;
            }
        }
    }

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
        // A sideways wheel over a strip of pictures or members scrolls the strip.
        if (const double across = RowStripScroller::sideways(*event); across != 0) {
            const QPoint at = event->position().toPoint();
            const QModelIndex index = indexAt(at);
            const ChatMessageItem* message = _list->model()->messageAt(index.row());
            if (message != nullptr &&
                _list->card()->strips().wheel(message->guid(), _list->card()->rowLayout(index.row()),
                                              at - visualRect(index).topLeft(), across)) {
                viewport()->update();
                event->accept();
                return;
            }
        }
        // Turned on past the end (a list that does not scroll too) asks for more.
        const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
        QListView::wheelEvent(event);
        if (atEnd && event->angleDelta().y() < 0) {
            _list->loadMore();
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != viewport()) {
            return QListView::eventFilter(watched, event);
        }
        if (_hold.holds(event)) {
            return true;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            _pressStamp = static_cast<QMouseEvent*>(event)->timestamp();
            break;
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if ((move->buttons() & Qt::LeftButton) && _pressRow >= 0) {
                _notePointer(move->position().toPoint());
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // No long press after the release, whoever takes it.
            ++_pressGeneration;
            break;
        default:
            break;
        }
        return QListView::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        _pressAt = event->position().toPoint();
        _pressRow = indexAt(_pressAt).row();
        _pressScroll = verticalScrollBar()->value();
        _moved = false;
        _swiping = false;
        _stripDrag = false;
        _held = false;
        const int generation = ++_pressGeneration;
        if (event->button() == Qt::LeftButton && _pressRow >= 0) {
            if (const ChatMessageItem* message = _list->model()->messageAt(_pressRow); message != nullptr) {
                const QRect rect = visualRect(model()->index(_pressRow, 0));
                _stripDrag = _list->card()->strips().press(message->guid(), _list->card()->rowLayout(_pressRow),
                                                           _pressAt - rect.topLeft());
            }
            if (_withMenu) {
                const QPoint global = event->globalPosition().toPoint();
                Clock::singleShot(TapArea::longPressMs, this, [this, generation, global] {
                    if (generation == _pressGeneration && !_moved) {
                        // The menu opens as the press is held; its release taps nothing.
                        _held = true;
                        _list->openMenu(_pressRow, global);
                    }
                });
            }
        }
        QListView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || _pressRow < 0) {
            QListView::mouseMoveEvent(event);
            return;
        }
        const QPoint moved = event->position().toPoint() - _pressAt;
        _notePointer(event->position().toPoint());
        if (!_moved) {
            return;
        }
        if (_stripDrag) {
            _list->card()->strips().drag(_list->card()->rowLayout(_pressRow), moved);
            viewport()->update();
            return;
        }
        if (_withMenu && (_swiping || (-moved.x() > kListSwipeDistance && std::abs(moved.x()) > std::abs(moved.y())))) {
            _swiping = true;
            _list->card()->setSwipedRow(_pressRow);
            viewport()->update();
            return;
        }
        // The rows follow the pointer up and down.
        verticalScrollBar()->setValue(_pressScroll - moved.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++_pressGeneration;
        _list->card()->strips().release();
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || _moved || std::exchange(_held, false)) {
            return;
        }
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        const ChatMessageItem* message = _list->model()->messageAt(index.row());
        StatisticalListItemCard* card = _list->card();
        if (message == nullptr || index.row() != _pressRow) {
            return;
        }
        const QRect rect = visualRect(index);
        if (card->swipedRow() >= 0) {
            const int swiped = card->swipedRow();
            card->setSwipedRow(-1);  // a button first closes the panel
            viewport()->update();
            // The row under the pointer may change now (a deleted row goes): the rest of this
            // click sequence (the second click of a double click) reaches no row.
            _hold.close(_pressStamp);
            if (swiped == index.row()) {
                const auto [edit, remove] = StatisticalListItemCard::swipeButtons(rect, card->headerHeight(index.row()));
                if (edit.contains(at)) {
                    _list->onItemAction(*message, OperationEnum::edit);
                } else if (remove.contains(at)) {
                    _list->onItemAction(*message, OperationEnum::delete_);
                }
            }
            return;
        }
        const ChatRowLayout& layout = card->rowLayout(index.row());
        if (const RowHitArea* hit = layout.hitAt(at - rect.topLeft(), card->strips().offsets(message->guid()));
            hit != nullptr && hit->kind == RowHit::thumbnail) {
            _list->openPicture(*message, hit->index);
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
        event->accept();
        if (event->reason() == QContextMenuEvent::Keyboard) {
            _openCurrentMenu();
            return;
        }
        const int row = indexAt(event->pos()).row();
        if (_withMenu && row >= 0) {
            _list->openMenu(row, event->globalPos());
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const QModelIndex current = currentIndex();
        if (key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
            _openCurrentMenu();
            event->accept();
            return;
        }
        if (TapArea::isTapKey(event)) {
            if (const ChatMessageItem* message = current.isValid() ? _list->model()->messageAt(current.row()) : nullptr) {
                _list->card()->setSwipedRow(-1);
                scrollTo(current);
                const ChatMessageItem chosen = *message;
                _list->onItemAction(chosen, _withMenu ? OperationEnum::view : OperationEnum::viewBottom);
            }
            event->accept();
            return;
        }
        if (key == Qt::Key_Escape) {
            // Escape leaves the row the ring is on; with none, it goes on to the page.
            if (!current.isValid() || !FocusRing::byKeyboard()) {
                event->ignore();
                return;
            }
            _setCurrentQuietly(QModelIndex());
            event->accept();
            return;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && (!current.isValid() || !_inView(current))) {
            // The keys start at the first row in view, wherever the rows were scrolled.
            if (const QModelIndex first = _firstShown(); first.isValid()) {
                setCurrentIndex(first);
            }
            event->accept();
            return;
        }
        QListView::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        // The keys come to the first row in view, without moving the rows; a current row in view keeps
        // them.
        if (const QModelIndex current = currentIndex(); !current.isValid() || !_inView(current)) {
            _setCurrentQuietly(_firstShown());
        }
        QListView::focusInEvent(event);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        const ChatMessageItem* message = current.isValid() ? _list->model()->messageAt(current.row()) : nullptr;
        _currentGuid = message != nullptr ? message->guid() : QString();
        QListView::currentChanged(current, previous);
        // The ring moves with it.
        viewport()->update();
    }

private:
    bool _inView(const QModelIndex& index) const {
        const QRect rect = visualRect(index);
        return rect.isValid() && rect.bottom() >= 0 && rect.top() < viewport()->height();
    }
    // The first row whole in view, else the first in part.
    QModelIndex _firstShown() const {
        const QModelIndex top = indexAt(QPoint(1, 0));
        if (!top.isValid()) {
            return model() != nullptr && model()->rowCount() > 0 && _inView(model()->index(0, 0)) ? model()->index(0, 0)
                                                                                                  : QModelIndex();
        }
        const QModelIndex next = model()->index(top.row() + 1, 0);
        const bool cut = visualRect(top).top() < 0;
        return cut && next.isValid() && visualRect(next).bottom() < viewport()->height() ? next : top;
    }
    void _setCurrentQuietly(const QModelIndex& index) {
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        setAutoScroll(scrolls);
    }
    void _openCurrentMenu() {
        const QModelIndex current = currentIndex();
        if (_withMenu && current.isValid()) {
            scrollTo(current);
            _list->openMenu(current.row());
        }
    }
    void _notePointer(QPoint at) {
        if (!_moved && (at - _pressAt).manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) {
            // A press that moved is a drag: no long press, and its release taps nothing.
            _moved = true;
            ++_pressGeneration;
        }
    }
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
    int _pressScroll = 0;
    // The press moved past the drag distance; it drags a strip, swipes the row or scrolls the rows.
    bool _moved = false;
    bool _swiping = false;
    bool _stripDrag = false;
    bool _held = false;
    // Counts presses, releases and moves, so a long press that came too late does nothing.
    int _pressGeneration = 0;
    // The time stamp of the last press (ms; 0 when the event had none).
    quint64 _pressStamp = 0;
    ListClickHold _hold;
    QString _currentGuid;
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
    _card->images().onLoaded = [view = QPointer<QWidget>(_view->viewport())] {
        if (view) {
            view->update();
        }
    };
    _pages = new QStackedLayout(this);
    _pages->addWidget(EmptyView::loading());
    _pages->addWidget(EmptyView::empty());
    _pages->addWidget(_view);
    connect(_controller, &ChargeOverviewController::operationStream, this, &ChatRoomStatisticsList::reload);
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatRoomStatisticsList::_noteReadRow);
    // A new theme or font scale: the rows take their colours and sizes anew.
    AppTheme::listen(this, [this] {
        _card->refresh(this);
        _view->doItemsLayout();
    });
    reload();
}

QString ChatRoomStatisticsList::_currentGuid() const {
    return rowsView(_view)->currentGuid();
}

void ChatRoomStatisticsList::_restoreCurrent(const QString& guid) {
    rowsView(_view)->restoreCurrent(guid);
}

void ChatRoomStatisticsList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _card->refresh(this);
}

void ChatRoomStatisticsList::openPicture(const ChatMessageItem& message, int index) {
    if (!message.chargeItem()) {
        return;
    }
    const ImageItemList gallery = chargeImagesGallery(*message.chargeItem());
    if (_galleryOpener) {
        _galleryOpener(gallery, index);
    } else {
        gotoImageGallery(gallery, index);
    }
}

void ChatRoomStatisticsList::attachPaging(PullToRefresh* refresher, std::function<bool()> mayLoadMore) {
    _mayLoadMore = std::move(mayLoadMore);
    _footer = new RefreshFooter(this);
    rowsView(_view)->setFooter(_footer);
    refresher->watch(_view);
    rowsView(_view)->seePointerFirst();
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
