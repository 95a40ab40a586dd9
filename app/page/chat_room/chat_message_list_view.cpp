/*
 * Paints a chat timeline as a virtual list and keeps its scroll position steady while rows arrive,
 * leave or change height. Positions run from the newest end: _rowHeights holds the counted heights
 * and _prefix their running sums, which painting, hit testing and scrolling search. Scrolling,
 * resizing, painting and row signals converge on _layoutKeeping(), which measures rows through
 * rowLayout(), restores the anchor row and then updates the scroll bar. Row changes must reach
 * _rowHeights and _prefixDirtyFrom() before that call, because counted heights are trusted
 * whenever their number matches the row count.
 */
#include "app/page/chat_room/chat_message_list_view.h"

#include "app/page/chat_room/chat_timeline_model.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/clock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

class ChatListScroller final : public MessageScroller {
public:
    explicit ChatListScroller(ChatMessageListView* view) : _view(view) {}
    bool hasClients() const override { return _view != nullptr; }
    void animateToOffset(double offset, int durationMs) override {
        if (_view) {
            _view->animateToPixels(offset, durationMs);
        }
    }
    void jumpToOffset(double offset) override {
        if (_view) {
            _view->setPixels(offset);
        }
    }
    void animateToMaxExtent(int durationMs) override {
        if (_view) {
            _view->animateToPixels(_view->maxPixels(), durationMs);
        }
    }
    void scrollToIndex(int index, int durationMs) override {
        if (_view) {
            _view->scrollToIndex(index, durationMs);
        }
    }

private:
    // QPointer turns null when the view is destroyed, which matters because the shared scroller
    // can outlive it; hasClients() then answers false.
    QPointer<ChatMessageListView> _view;
};


}  // namespace

ChatMessageListView::ChatMessageListView(QWidget* parent) : QAbstractScrollArea(parent) {
    _installAccessible();
    // The ring goes round the current message, not round the whole list.
    FocusRing::setDrawnByItself(this);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _images.onLoaded = [this]() { viewport()->update(); };
    _pullRest = Clock::instance().createTimer(this);
    _pullRest->setSingleShot(true);
    // _report() sends the pull in place of the position while it is negative, so clearing it first
    // makes this report carry the real position again.
    connect(_pullRest, &ClockTimer::timeout, this, [this]() {
        _pull = 0;
        _report(false);
    });
    _pressHold = Clock::instance().createTimer(this);
    _pressHold->setSingleShot(true);
    connect(_pressHold, &ClockTimer::timeout, this, [this]() {
        if (_pressed) {
            _held = true;
            _openMenuAt(_pressPoint, _pressGlobal);
        }
    });
    _animation.setEasingCurve(QEasingCurve::InOutQuad);
    // Each step goes through setPixels(), so an animated scroll lays out, clamps and reports just
    // as a jump does.
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setPixels(value.toDouble());
    });
}

ChatMessageListView::~ChatMessageListView() {
    if (_accessibleId != 0) {
        QAccessible::deleteAccessibleInterface(_accessibleId);
    }
    // Disconnecting here, while the members still exist, keeps a late model signal from running a
    // handler on members already destroyed.
    for (const QMetaObject::Connection& connection : _modelConnections) {
        disconnect(connection);
    }
}

void ChatMessageListView::setInputs(const ChatRoomViewConfig* config, std::shared_ptr<const ChatRowRoom> room) {
    _config = config;
    _room = std::move(room);
    refresh();
}

void ChatMessageListView::setModel(ChatTimelineModel* model) {
    // Slots that were never connected hold default connections, for which disconnect() just
    // returns false, so the first call needs no special case.
    for (const QMetaObject::Connection& connection : _modelConnections) {
        disconnect(connection);
    }
    _model = model;
    if (_model != nullptr) {
        _modelConnections[0] = connect(_model, &QAbstractItemModel::rowsInserted, this,
                                       [this](const QModelIndex&, int first, int last) { _rowsInserted(first, last); });
        _modelConnections[1] =
            connect(_model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& from, const QModelIndex& to) { _rowsChanged(from.row(), to.row()); });
        _modelConnections[2] = connect(_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            _rowsRemoved(first, last);
            // Where the current message stood, for the row that takes its place.
            if (std::exchange(_currentGoing, false)) {
                // Model row first was view index first + 1. After the removal that index belongs
                // to the row that was next older than the removed ones, if there is one.
                _goneCurrentAt = first + 1;
            }
            _dropGoneCurrent();
        });
        // A removed message may come back changed (the same guid): nothing of it is kept.
        _modelConnections[5] = connect(_model, &ChatTimelineModel::messagesRemoved, this, [this](const ChatMessages& gone) {
            for (const ChatMessageItem& message : gone) {
                // Once set, the flag survives the rest of the batch. The rowsRemoved handler takes
                // and clears it, so it works for a removal only when messagesRemoved is emitted
                // before rowsRemoved.
                _currentGoing = _currentGoing || (!_currentGuid.isEmpty() && message.guid() == _currentGuid);
                _heights.remove(message.guid());
                if (auto found = _layouts.find(message.guid()); found != _layouts.end()) {
                    _layoutOrder.erase(found->second.order);
                    _layouts.erase(found);
                }
            }
        });
        _modelConnections[3] = connect(_model, &QAbstractItemModel::modelReset, this, [this] {
            _forgetHeights();
            // The position goes to zero before the layout, so _anchorNow() finds no reading place
            // and no row of the old timeline is searched for.
            _pixels = 0;
            _pull = 0;
            _relayout();
            _dropGoneCurrent();
        });
        _modelConnections[4] = connect(_model, &QObject::destroyed, this, [this] { setModel(nullptr); });
    }
    _forgetHeights();
    _strips.clear();
    _pixels = 0;
    _pull = 0;
    _relayout();
}

void ChatMessageListView::setBackgroundImage(const QString& reference) {
    if (_background != reference) {
        _background = reference;
        viewport()->update();
    }
}

void ChatMessageListView::refresh() {
    _dropLayouts();
    // Hidden, nothing is shown: the rows in view are laid out once the list is shown, resized or
    // painted (a page about to be shown at a new width lays them all out again then).
    if (!isVisible()) {
        _layoutDue = true;
        return;
    }
    _layoutVisible();
    viewport()->update();
}

void ChatMessageListView::relayoutAll() {
    _forgetHeights();
    _relayout();
}

// Unlike refresh(), this lays out at once even while the list is hidden.
void ChatMessageListView::_relayout() {
    _dropLayouts();
    _layoutVisible();
    viewport()->update();
}

void ChatMessageListView::_dropLayouts() {
    // Both go together: each kept layout holds an iterator into _layoutOrder, which would dangle
    // if only the list were cleared.
    _layouts.clear();
    _layoutOrder.clear();
}

// The heights counted per row stay as long as the known heights they were read from.
void ChatMessageListView::_forgetHeights() {
    _heights.clear();
    _rowHeights.clear();
    _prefixValid = 0;
}

// Model row r is view index r + 1.

// The model's rows changed after the last layout: the reading place it left is kept, its row found
// where the change moved it.
std::optional<ChatMessageListView::Anchor> ChatMessageListView::_shiftedAnchor(int from, int shift) const {
    std::optional<Anchor> anchor = _anchor;
    // Rows nearer the newest end than the change keep their index. With the anchor at 10 and two
    // rows inserted at view index 1, it becomes 12; inserted at index 11, it stays 10.
    if (anchor && anchor->index >= from) {
        anchor->index += shift;
    }
    return anchor;
}

void ChatMessageListView::_rowsInserted(int first, int last) {
    const int from = first + 1;
    const std::optional<Anchor> anchor = _shiftedAnchor(from, last - first + 1);
    // New rows start at -1, meaning not looked up yet. If the counts are too short to insert into,
    // they are left alone and _ensurePrefix() rebuilds them on finding the wrong size.
    if (std::size_t(from) <= _rowHeights.size()) {
        _rowHeights.insert(_rowHeights.begin() + from, std::size_t(last - first + 1), -1.0);
    }
    _prefixDirtyFrom(from);
    _layoutKeeping(anchor);
    viewport()->update();
}

void ChatMessageListView::_rowsChanged(int first, int last) {
    // The changed rows, and the row below the newest of them, whose date row follows the message
    // above it.
    for (int index = first; index <= last + 1; ++index) {
        // Model rows 2 to 3 are view indexes 3 and 4, so the loop covers 2 to 4, with 2 being the
        // row below them. When first is 0 the loop starts at the spacer, which has no message and
        // is skipped.
        _forgetRow(index);
    }
    _prefixDirtyFrom(first);
    _layoutKeeping(_anchor);
    viewport()->update();
}

void ChatMessageListView::_rowsRemoved(int first, int last) {
    // The row below the removed ones finds another message above it when it is laid out again.
    const int from = first + 1;
    // A removed anchor is looked for by its message and not found: the position stays.
    const std::optional<Anchor> anchor = _shiftedAnchor(last + 2, -(last - first + 1));
    // Removing model rows 2 to 3 erases view indexes 3 and 4, and an anchor at 5 moves to 3.
    // Clearing instead, when the counts are too short, makes _ensurePrefix() look every height up
    // again.
    if (std::size_t(last + 2) <= _rowHeights.size()) {
        _rowHeights.erase(_rowHeights.begin() + from, _rowHeights.begin() + last + 2);
    } else {
        _rowHeights.clear();
    }
    _prefixDirtyFrom(from);
    _layoutKeeping(anchor);
    viewport()->update();
}

// This marks the row's height as unknown but leaves the running sums as they were, so the caller
// has to follow with _prefixDirtyFrom() at or below the lowest index forgotten.
void ChatMessageListView::_forgetRow(int index) {
    const ChatMessageItem* message = messageAt(index);
    if (message == nullptr) {
        return;
    }
    _heights.remove(message->guid());
    if (auto found = _layouts.find(message->guid()); found != _layouts.end()) {
        _layoutOrder.erase(found->second.order);
        _layouts.erase(found);
    }
    if (index >= 0 && std::size_t(index) < _rowHeights.size()) {
        _rowHeights[std::size_t(index)] = -1.0;
    }
}

void ChatMessageListView::_prefixDirtyFrom(int index) const {
    // _prefix[index] sums only the rows before index, so it stays right when that row changes. The
    // mark can only move down here; _ensurePrefix() raises it again.
    _prefixValid = std::max(0, std::min(_prefixValid, index));
}

int ChatMessageListView::rowCount() const {
    // The spacer makes this at least 1 even without a model, so _prefix is not empty after
    // _ensurePrefix() and clamping to rowCount() - 1 has a valid range.
    return 1 + (_model != nullptr ? _model->rowCount() : 0);
}

const ChatMessageItem* ChatMessageListView::messageAt(int index) const {
    return _model != nullptr && index >= 1 ? _model->messageAt(index - 1) : nullptr;
}

double ChatMessageListView::_height(int index) const {
    if (index == 0) {
        return kSpacer;
    }
    const ChatMessageItem* message = messageAt(index);
    if (message == nullptr) {
        return 0;
    }
    const auto found = _heights.constFind(message->guid());
    return found != _heights.constEnd() ? *found : kEstimatedRow;
}

void ChatMessageListView::_ensurePrefix() const {
    const int count = rowCount();
    if (int(_rowHeights.size()) != count) {
        // The rows are not the ones counted (a new model or width): every height looked up again.
        _rowHeights.assign(std::size_t(count), -1.0);
        _prefixValid = 0;
    }
    if (_prefix.size() != std::size_t(count) + 1) {
        _prefix.resize(std::size_t(count) + 1);
        _prefixValid = std::min(_prefixValid, count);
    }
    if (_prefixValid >= count && !_prefix.empty()) {
        return;
    }
    _prefix[0] = 0;
    // Sums resume at the first entry that is out of date. A spacer of 5 followed by two unmeasured
    // rows of 72 gives 0, 5, 77, 149.
    for (int i = _prefixValid; i < count; ++i) {
        double& height = _rowHeights[std::size_t(i)];
        if (height < 0) {
            height = _height(i);
        }
        _prefix[std::size_t(i) + 1] = _prefix[std::size_t(i)] + height;
    }
    _prefixValid = count;
}

void ChatMessageListView::_setRowHeight(int index, double height) {
    if (index < 0 || std::size_t(index) >= _rowHeights.size()) {
        return;
    }
    const double counted = _rowHeights[std::size_t(index)];
    if (counted == height) {
        return;
    }
    _rowHeights[std::size_t(index)] = height;
    // A height not yet counted, or one past the valid sums, has no contribution to correct, so the
    // sums are simply marked for rebuilding from this row.
    if (counted < 0 || index >= _prefixValid) {
        _prefixDirtyFrom(index);
        return;
    }
    const double change = height - counted;
    // Shifting the later sums in place keeps them valid while _layoutKeeping() is walking them. A
    // row estimated at 72 and measured at 100 adds 28 to every later entry.
    for (std::size_t i = std::size_t(index) + 1; i < _prefix.size(); ++i) {
        _prefix[i] += change;
    }
}

double ChatMessageListView::totalHeight() const {
    _ensurePrefix();
    return _prefix.back();
}

double ChatMessageListView::maxPixels() const {
    // Zero when all rows fit, so a short list cannot scroll. Rows totalling 1000 in a view of 600
    // give 400.
    return std::max(0.0, totalHeight() - viewport()->height());
}

// The reference lasts only while the layout is kept: a later call may evict it, and _dropLayouts()
// clears it, so use it before laying out other rows.
const ChatRowLayout& ChatMessageListView::rowLayout(int index) {
    _ensurePrefix();
    const double width = viewport()->width();
    if (index == 0) {
        _spacer.width = width;
        _spacer.height = kSpacer;
        return _spacer;
    }
    const ChatMessageItem* message = messageAt(index);
    if (message == nullptr || _config == nullptr) {
        static const ChatRowLayout none;
        return none;
    }
    const QString key = message->guid();
    // Higher indexes are older, so the message shown above this row is at index + 1; the oldest
    // row has none and is stored with an empty guid.
    const ChatMessageItem* previous = messageAt(index + 1);
    const QString previousGuid = previous != nullptr ? previous->guid() : QString();
    if (auto found = _layouts.find(key); found != _layouts.end()) {
        if (found->second.previousGuid == previousGuid) {
            // splice() moves the entry to the front without invalidating its iterator, so the one
            // stored in the kept layout still points to it.
            _layoutOrder.splice(_layoutOrder.begin(), _layoutOrder, found->second.order);
            return found->second.layout;
        }
        _layoutOrder.erase(found->second.order);
        _layouts.erase(found);
    }
    ChatRowInputs inputs{_config, _room.get()};
    ChatRowLayout layout = layoutChatRow(inputs, *message, previous, width);
    ++_layoutsMade;
    const auto known = _heights.constFind(key);
    // A row measured for the first time also counts as moved, since its place was worked out from
    // the estimate. This tells _layoutKeeping() to go another round.
    if (known == _heights.constEnd() || *known != layout.height) {
        _heights.insert(key, layout.height);
        _heightsMoved = true;
    }
    _setRowHeight(index, layout.height);
    _layoutOrder.push_front(key);
    KeptLayout& slot = _layouts[key];
    slot = {std::move(layout), previousGuid, _layoutOrder.begin()};
    while (int(_layouts.size()) > kLayoutCacheRows) {
        // The key is copied because pop_back() destroys the list's own string before the map is
        // searched for it. The evicted row's height stays in _heights, so scrolling back does not
        // return to the estimate.
        const QString oldest = _layoutOrder.back();
        _layoutOrder.pop_back();
        _layouts.erase(oldest);
    }
    return _layouts.at(key).layout;
}

std::optional<ChatMessageListView::Anchor> ChatMessageListView::_anchorNow() const {
    // With no anchor the distance from the newest end is what stays fixed, so a list resting at 0
    // shows new rows as they arrive.
    if (_model == nullptr || _pixels < kFollowNewest) {
        return std::nullopt;
    }
    const int index = oldestShownIndex();
    const ChatMessageItem* message = messageAt(index);
    if (message == nullptr) {
        return std::nullopt;
    }
    return Anchor{message->guid(), index, viewport()->height() - rowRect(index).top()};
}

void ChatMessageListView::_keepAnchor(Anchor& anchor) {
    const ChatMessageItem* message = messageAt(anchor.index);
    if (message == nullptr || message->guid() != anchor.guid) {
        // Rows moved in a way the change did not say (a merge): the message is looked for.
        anchor.index = -1;
        const int count = rowCount();
        for (int index = 1; index < count; ++index) {
            if (const ChatMessageItem* row = messageAt(index); row != nullptr && row->guid() == anchor.guid) {
                anchor.index = index;
                break;
            }
        }
        if (anchor.index < 0) {
            return;
        }
    }
    const double top = rowRect(anchor.index).top();
    // In a view of 600, an anchor 580 from the bottom had its top at 20. A new row of 72 below it
    // moves the top to -52, so the position grows by 600 - 580 + 52 = 72 and the top is back at
    // 20.
    _pixels += viewport()->height() - anchor.fromBottom - top;
}

void ChatMessageListView::_layoutVisible() {
    // The anchor is taken before _layoutKeeping() can discard the heights for a new width, so the
    // reading place is measured with the heights it was shown at.
    _layoutKeeping(_anchorNow());
}

void ChatMessageListView::_layoutKeeping(std::optional<Anchor> anchor) {
    _layoutDue = false;
    if (_width != viewport()->width()) {
        _width = viewport()->width();
        _forgetHeights();
        _dropLayouts();
    }
    const double view = viewport()->height();
    // Measuring rows changes the sums, which can bring other rows into range, so the pass repeats
    // until nothing moves. Four rounds bound the work if the heights keep shifting.
    for (int round = 0; round < 4; ++round) {
        _ensurePrefix();
        _heightsMoved = false;
        if (anchor) {
            _keepAnchor(*anchor);
        }
        _pixels = std::clamp(_pixels, 0.0, maxPixels());
        // In a view of 600 at position 1000, this covers 400 to 2200: the view itself and one
        // screen on each side. Near the newest end the start is negative and the index is held at
        // 0.
        const double from = _pixels - view;
        const double to = _pixels + 2 * view;
        const auto first = std::upper_bound(_prefix.begin(), _prefix.end(), from);
        int index = std::max(0, int(first - _prefix.begin()) - 1);
        const int count = rowCount();
        for (; index < count && _prefix[std::size_t(index)] < to; ++index) {
            rowLayout(index);
        }
        if (!_heightsMoved && _prefixValid >= rowCount()) {
            break;
        }
    }
    // The last round may have changed heights after its own correction, so the anchor is put back
    // once more before the position is stored.
    if (anchor && _heightsMoved) {
        _keepAnchor(*anchor);
        _pixels = std::clamp(_pixels, 0.0, maxPixels());
    }
    // Stored for the next model change. By the time its signal arrives the model's rows have
    // already moved, and the old sums no longer match them.
    _anchor = _anchorNow();
    _syncScrollBar();
}

void ChatMessageListView::_syncScrollBar() {
    // Changing the range or value makes the scroll bar call scrollContentsBy(), which would
    // replace _pixels with the bar's rounded value and report a user scroll. The flag makes it
    // return early.
    _syncing = true;
    const double max = maxPixels();
    verticalScrollBar()->setRange(0, int(std::ceil(max)));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    // The bar counts from the oldest end and _pixels from the newest. With a maximum of 400 and a
    // position of 100 the bar stands at 300.
    verticalScrollBar()->setValue(int(std::lround(max - _pixels)));
    _syncing = false;
}

QRectF ChatMessageListView::rowRect(int index) const {
    _ensurePrefix();
    if (index < 0 || index >= rowCount()) {
        return {};
    }
    const double total = _prefix.back();
    const double view = viewport()->height();
    // A short list stands at the top of the area, newest last.
    const double base = total < view ? total : view;
    const double h = _height(index);
    // In a view of 600 at position 0 with more rows than fit, the spacer takes 595 to 600 and a
    // row of 72 above it starts at 600 - 5 - 72 = 523. Rows further in the past get smaller tops,
    // negative ones above the view.
    return QRectF(0, base + _pixels - _prefix[std::size_t(index)] - h, viewport()->width(), h);
}

int ChatMessageListView::indexAt(QPoint point) const {
    _ensurePrefix();
    const double total = _prefix.back();
    const double view = viewport()->height();
    const double base = total < view ? total : view;
    // Turns the point into a distance from the newest end. In a view of 600 at position 0, y = 590
    // gives 10; in sums of 0, 5, 77 the first entry above it is at 2, so the row is 1.
    const double fromEnd = base + _pixels - point.y();
    if (fromEnd < 0 || fromEnd >= total) {
        return -1;
    }
    const auto it = std::upper_bound(_prefix.begin(), _prefix.end(), fromEnd);
    return int(it - _prefix.begin()) - 1;
}

int ChatMessageListView::oldestShownIndex() const {
    _ensurePrefix();
    // Row i spans [_prefix[i], _prefix[i + 1]) from the newest end; the view [pixels, pixels + height).
    const auto after = std::lower_bound(_prefix.begin(), _prefix.end(), _pixels + viewport()->height());
    // lower_bound leaves out a row that only touches the view's top edge. With sums of 0, 5, 77,
    // 149 and a far edge of 77 the answer is 1, not 2. A list shorter than the view is clamped to
    // its last row.
    return std::clamp(int(after - _prefix.begin()) - 1, 0, rowCount() - 1);
}

void ChatMessageListView::setPixels(double pixels) {
    // An out-of-range value is accepted here because the layout clamps it, and the report comes
    // afterwards so that listeners get the clamped position.
    _pixels = pixels;
    _layoutVisible();
    _report(false);
    viewport()->update();
}

void ChatMessageListView::animateToPixels(double pixels, int durationMs) {
    _animation.stop();
    if (durationMs <= 0) {
        setPixels(pixels);
        return;
    }
    _animation.setStartValue(_pixels);
    // The target is limited by the extent known now, which may include estimates; each step is
    // clamped again against the extent of that moment.
    _animation.setEndValue(std::clamp(pixels, 0.0, maxPixels()));
    _animation.setDuration(durationMs);
    _animation.start();
}

void ChatMessageListView::scrollToIndex(int index, int durationMs) {
    if (index < 0 || index >= rowCount()) {
        return;
    }
    // Measured first, so the target uses the row's real height and not the estimate. With 1000
    // below the row, a height of 100 and a view of 600, the target is 500, which puts the row's
    // top at 0.
    rowLayout(index);
    _ensurePrefix();
    const double top = _prefix[std::size_t(index)] + _height(index) - viewport()->height();
    animateToPixels(std::max(0.0, top), durationMs);
}

std::shared_ptr<MessageScroller> ChatMessageListView::scroller() {
    if (!_scroller) {
        _scroller = std::make_shared<ChatListScroller>(this);
    }
    return _scroller;
}

void ChatMessageListView::_report(bool byUser) {
    if (onScroll) {
        onScroll(_pull < 0 ? _pull : _pixels, maxPixels(), byUser);
    }
}

void ChatMessageListView::paintEvent(QPaintEvent*) {
    // Rows are measured before anything is drawn, since measuring can still move the position that
    // the drawing below depends on.
    _layoutVisible();
    QPainter painter(viewport());
    if (_config != nullptr) {
        painter.fillRect(viewport()->rect(), _config->backgroundColor());
    }
    if (!_background.isEmpty()) {
        RowPiece picture;
        picture.kind = RowPiece::Kind::image;
        picture.image = _background;
        picture.rect = QRectF(viewport()->rect());
        picture.cacheDays = 180;
        // The image provider's picture: not darkened.
        picture.darken = false;
        // The background goes through paintChatRow() as a layout of one piece, so it shares
        // _images with the rows and is repainted by the same onLoaded callback.
        ChatRowLayout backdrop;
        backdrop.pieces.push_back(picture);
        paintChatRow(painter, backdrop, _images);
    }
    const double view = viewport()->height();
    _ensurePrefix();
    const auto first = std::upper_bound(_prefix.begin(), _prefix.end(), _pixels);
    const int count = rowCount();
    bool turning = false;
    for (int index = std::max(0, int(first - _prefix.begin()) - 1);
         index < count && _prefix[std::size_t(index)] < _pixels + view; ++index) {
        const QRectF rect = rowRect(index);
        const ChatRowLayout& row = rowLayout(index);
        painter.save();
        painter.translate(0, rect.top());
        const ChatMessageItem* message = messageAt(index);
        // The paint call stands before the || so that it runs for each row; with turning first,
        // rows after a moving one would be skipped.
        turning = paintChatRow(painter, row, _images,
                               message != nullptr ? _strips.offsets(message->guid()) : RowStripOffsets()) ||
                  turning;
        painter.restore();
    }
    if (showsRing()) {
        const int current = currentIndex();
        FocusRing::paint(painter, ringBox(current).translated(rowRect(current).topLeft()), 8, palette());
    } else if (hasFocus() && FocusRing::byKeyboard() && QApplication::activePopupWidget() == nullptr) {
        // The keys are on the list with no message current (none yet, or Escape left it).
        FocusRing::paint(painter, QRectF(viewport()->rect()).adjusted(2, 2, -2, -2), 6, palette());
    }
    // One pending timer is enough however many paints happen meanwhile. The repaint it triggers
    // schedules the next frame, and the chain ends when no painted row is moving.
    if (turning && !_turningDue) {
        _turningDue = true;
        QTimer::singleShot(kTurningFrameMs, viewport(), [this] {
            _turningDue = false;
            viewport()->update();
        });
    }
}

void ChatMessageListView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (_layoutDue) {
        _layoutVisible();
    }
}

void ChatMessageListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    _layoutVisible();
    _report(false);
}

void ChatMessageListView::scrollContentsBy(int, int) {
    // Changes made by _syncScrollBar() stop here, so whatever gets past is reported as the user's.
    if (_syncing) {
        return;
    }
    // The bar holds whole numbers, so its end can overshoot: a maximum of 400.5 gives a range up
    // to 401, and 401 yields -0.5, which the layout clamps to 0.
    _pixels = maxPixels() - verticalScrollBar()->value();
    _layoutVisible();
    _report(true);
    viewport()->update();
}

double ChatMessageListView::stripOffset(int index, int strip) const {
    const ChatMessageItem* message = messageAt(index);
    return message != nullptr ? _strips.offsets(message->guid()).at(strip) : 0;
}

void ChatMessageListView::setStripOffset(int index, int strip, double offset) {
    if (const ChatMessageItem* message = messageAt(index); message != nullptr) {
        // Offsets are stored by guid, so a row keeps its place when others arrive and its index
        // changes; paintEvent() reads them back by the same guid.
        _strips.setOffset(message->guid(), rowLayout(index), strip, offset);
        viewport()->update();
    }
}
