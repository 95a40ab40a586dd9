// The statistics list's rows: the model over the controller's charges, grouped by day, and the card
// that measures and draws each row.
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

// The message must carry a charge; it is dereferenced here without a check, so callers test
// chargeItem() first.
QDateTime listLocalTime(const ChatMessageItem& message) {
    return ChatMessageChargeItemExtension::chargeLocalTime(*message.chargeItem());
}

// A message without a charge counts as day 0, so the charge that follows it is taken as the first
// of its day.
int listDay(const ChatMessageItem& message) {
    return message.chargeItem() ? DateTimeHelper::intDate(listLocalTime(message)) : 0;
}

// The width rows are laid out at: the view's viewport, whatever the row's own rectangle.
double listRowsWidth(const QStyleOptionViewItem& option) {
    // An option without a scroll area as its widget falls back to the width of the item's own
    // rectangle.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    return view != nullptr ? view->viewport()->width() : option.rect.width();
}

// The rows keep this many layouts of those last shown; heights are kept for every row.
constexpr int kKeptLayouts = 120;

}  // namespace

// ---- model ----

StatisticsListModel::StatisticsListModel(ChargeOverviewController* controller, QObject* parent)
    : QAbstractListModel(parent), _controller(controller) {}

// The list is flat, so a valid parent has no children. A chargeList that is not set yet counts as
// empty.
int StatisticsListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !_controller->chargeList) {
        return 0;
    }
    return static_cast<int>(_controller->chargeList->size());
}

// Serves text alone, for display and for accessibility. The card does not draw from it: it takes
// the message through messageAt() and lays it out itself.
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

// Must run after the controller's chargeList has changed, so that views and the day groups follow
// it. _startsGroup holds, for each row, the index of the group that starts there, or -1: five rows
// with groups starting at rows 0 and 3 give 0, -1, -1, 1, -1. The first row of a group must lie
// within the list, as it is used as an index unchecked.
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

// Tells whether the groups kept by reload() may be used for the present list. It compares lengths,
// not contents, so a change that leaves the length as it was still needs a reload().
bool StatisticsListModel::inStep() const {
    return _controller->chargeList && _startsGroup.size() == _controller->chargeList->size();
}

// Separates two kinds of null. With known false the kept groups cannot answer and the caller has
// to work from the list itself; with known true a null means that the row lies inside a day and
// does not start one. The pointer leads into _groups and holds until the next reload().
const ChargeOverviewController::DayGroup* StatisticsListModel::_groupStartingAt(int row, bool& known) const {
    known = inStep() && row >= 0 && row < static_cast<int>(_startsGroup.size());
    if (!known) {
        return nullptr;
    }
    const int group = _startsGroup[static_cast<std::size_t>(row)];
    return group >= 0 ? &_groups[static_cast<std::size_t>(group)] : nullptr;
}

// Null for a row outside the list. The pointer leads into the controller's own list, so use it at
// once and do not keep it over a change of that list.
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
    // Row 0 is settled before the row above is looked up, and for any later row that lookup is in
    // range, so the dereference holds.
    return row == 0 || listDay(*messageAt(row - 1)) != listDay(*message);
}

// An empty map means the row starts no day. When the kept groups are out of step, the sums are
// worked out by the controller for this one row; isFirstOfDay() has by then made sure that the
// message exists and has a charge.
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

// Drops what was measured and takes the view's configuration and the room anew. Both caches go by
// row number and not by message, so this is needed whenever rows may have moved or changed, or the
// look has.
void StatisticalListItemCard::refresh(const QWidget* view) {
    _config.update(view);
    const ChatRoom* room = _model->controller()->chatRoom.get();
    _room = room != nullptr ? ChatRowRoom::of(*room) : nullptr;
    _heights.clear();
    _layouts.clear();
}

// Heights and layouts hold for one width, so both are dropped together when it changes. It has to
// come before rowLayout(), which lays out at _width and does not look at the option.
void StatisticalListItemCard::_setWidth(double width) const {
    if (width != _width) {
        _width = width;
        _heights.clear();
        _layouts.clear();
    }
}

// Returns a reference into the cache. Use it before asking for another row, since that may clear
// the cache or make it grow. When kKeptLayouts is reached all layouts are dropped at once and the
// rows in view are laid out again as they are asked for.
const ChatRowLayout& StatisticalListItemCard::rowLayout(int row) const {
    if (const auto found = _layouts.constFind(row); found != _layouts.cend()) {
        return *found;
    }
    if (_layouts.size() >= kKeptLayouts) {
        _layouts.clear();
    }
    ChatRowLayout layout;
    if (const ChatMessageItem* message = _model->messageAt(row); message != nullptr) {
        std::optional<std::map<ChargeKind, Money>> sums;
        if (_model->isFirstOfDay(row)) {
            sums = _model->daySums(row);
        }
        layout = buildItemLayout(ChatRowInputs{&_config, _room.get()}, _model->controller()->familyId, *message, sums,
                                 _width);
    }
    return *_layouts.insert(row, std::move(layout));
}

int StatisticalListItemCard::headerHeight(int row) const {
    return int(rowLayout(row).content.top());
}

QSize StatisticalListItemCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // No width of its own: the view lays rows out as wide as its viewport, so a row measured before
    // the scroll bar came never reaches under it.
    _setWidth(listRowsWidth(option));
    const int row = index.row();
    if (row < 0) {
        return {};
    }
    // A changed row count makes the kept heights useless, so they start again at -1, which stands
    // for not measured yet.
    if (_heights.size() != std::size_t(_model->rowCount())) {
        _heights.assign(std::size_t(_model->rowCount()), -1);
    }
    // The reference stays good through the measuring, because rowLayout() changes _layouts and
    // leaves _heights alone.
    int& height = _heights[std::size_t(row)];
    if (height < 0) {
        // Rounded up, so a fractional height such as 74.2 becomes 75 and the dividing line at the
        // bottom is not cut off.
        height = int(std::ceil(rowLayout(row).height));
    }
    return {0, height};
}

// Two buttons of equal width at the right end of the charge, below the day header. Together they
// take half the row but no more than 160: a row 400 wide from x = 0 gives 80 each, with edit at
// 240 to 319 and remove at 320 to 399, while a row 200 wide gives 50 each. QRect::right() is the
// last pixel inside, hence the + 1.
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
    const QRect rect = option.rect;
    _setWidth(listRowsWidth(option));
    const ChatRowLayout& layout = rowLayout(index.row());
    painter->save();
    // The layout's coordinates start at the row's corner. The ring and the buttons below use the
    // view's coordinates, so the shift is undone before them.
    painter->translate(rect.topLeft());
    // The strip offsets are looked up by the message's guid and not by the row number, so they
    // stay with the message when rows are added above it.
    paintChatRow(*painter, layout, _images, _strips.offsets(message->guid()));
    painter->restore();

    // The row the keys are on, while they are moved by the keyboard: the ring round its charge.
    if ((option.state & QStyle::State_HasFocus) && FocusRing::byKeyboard() && QApplication::activePopupWidget() == nullptr) {
        // Starts below the day header and is drawn slightly inside the row, so it does not run
        // into its neighbours.
        FocusRing::paint(*painter, QRectF(rect.adjusted(3, int(layout.content.top()) + 2, -3, -2)), 8, option.palette);
    }

    // Drawn last, so the buttons cover the right end of the charge. They stand where
    // swipeButtons() puts them, and save and restore keep their font and pen from reaching the
    // next row.
    if (index.row() == _swipedRow) {
        painter->save();
        const auto [edit, remove] = swipeButtons(rect, int(layout.content.top()));
        QFont buttonFont = option.font;
        buttonFont.setPixelSize(14);
        painter->setFont(buttonFont);
        painter->fillRect(edit, QColor(0xFF5A5A5A));
        painter->fillRect(remove, QColor(0xFFF62323));
        painter->setPen(Qt::white);
        painter->drawText(edit, Qt::AlignCenter, ChatRoomStatisticsList::actionText(OperationEnum::edit));
        painter->drawText(remove, Qt::AlignCenter, ChatRoomStatisticsList::actionText(OperationEnum::delete_));
        painter->restore();
    }
}
