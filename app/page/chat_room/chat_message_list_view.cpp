#include "app/page/chat_room/chat_message_list_view.h"

#include "app/core/model/chat/chat_message_list.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "common/utils/runtime/clock.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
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
    QPointer<ChatMessageListView> _view;
};

const QString& spacerKey() {
    static const QString key = QStringLiteral("\x01spacer");
    return key;
}

}  // namespace

ChatMessageListView::ChatMessageListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _images.onLoaded = [this]() { viewport()->update(); };
    _pullRest = Clock::instance().createTimer(this);
    _pullRest->setSingleShot(true);
    connect(_pullRest, &ClockTimer::timeout, this, [this]() {
        _pull = 0;
        _report();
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
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setPixels(value.toDouble());
    });
}

ChatMessageListView::~ChatMessageListView() = default;

void ChatMessageListView::setInputs(const ChatRoomViewConfig* config, std::shared_ptr<const ChatRowRoom> room) {
    _config = config;
    _room = std::move(room);
    refresh();
}

void ChatMessageListView::setList(std::shared_ptr<ChatMessageList> list) {
    _list = std::move(list);
    _heights.clear();
    _pixels = 0;
    _pull = 0;
    refresh();
}

void ChatMessageListView::setBackgroundImage(const QString& reference) {
    if (_background != reference) {
        _background = reference;
        viewport()->update();
    }
}

void ChatMessageListView::refresh() {
    _layouts.clear();
    _layoutOrder.clear();
    _prefixDirty = true;
    _layoutVisible();
    viewport()->update();
}

void ChatMessageListView::relayoutAll() {
    _heights.clear();
    refresh();
}

int ChatMessageListView::rowCount() const {
    return 1 + (_list ? int(_list->length()) : 0);
}

const ChatMessageItem* ChatMessageListView::messageAt(int index) const {
    const int n = _list ? int(_list->length()) : 0;
    if (index < 1 || index > n) {
        return nullptr;
    }
    return &(*_list)[n - index];
}

QString ChatMessageListView::_heightKey(int index) const {
    const ChatMessageItem* message = messageAt(index);
    return message != nullptr ? message->guid() : spacerKey();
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
    if (!_prefixDirty) {
        return;
    }
    const int count = rowCount();
    _rowHeights.assign(std::size_t(count), 0);
    _prefix.assign(std::size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        _rowHeights[std::size_t(i)] = _height(i);
        _prefix[std::size_t(i) + 1] = _prefix[std::size_t(i)] + _rowHeights[std::size_t(i)];
    }
    _prefixDirty = false;
}

void ChatMessageListView::_setRowHeight(int index, double height) {
    if (_prefixDirty || index < 0 || std::size_t(index) >= _rowHeights.size()) {
        _prefixDirty = true;
        return;
    }
    const double change = height - _rowHeights[std::size_t(index)];
    if (change == 0) {
        return;
    }
    _rowHeights[std::size_t(index)] = height;
    for (std::size_t i = std::size_t(index) + 1; i < _prefix.size(); ++i) {
        _prefix[i] += change;
    }
}

double ChatMessageListView::totalHeight() const {
    _ensurePrefix();
    return _prefix.back();
}

double ChatMessageListView::maxPixels() const {
    return std::max(0.0, totalHeight() - viewport()->height());
}

const ChatRowLayout& ChatMessageListView::rowLayout(int index) {
    _ensurePrefix();
    if (auto found = _layouts.find(index); found != _layouts.end()) {
        _layoutOrder.splice(_layoutOrder.begin(), _layoutOrder, found->second.second);
        return found->second.first;
    }
    ChatRowLayout layout;
    const double width = viewport()->width();
    if (index == 0) {
        layout.width = width;
        layout.height = kSpacer;
    } else if (const ChatMessageItem* message = messageAt(index); message != nullptr && _config != nullptr) {
        ChatRowInputs inputs{_config, _room.get()};
        layout = layoutChatRow(inputs, *message, messageAt(index + 1), width);
        const QString key = message->guid();
        const auto known = _heights.constFind(key);
        if (known == _heights.constEnd() || *known != layout.height) {
            _heights.insert(key, layout.height);
            _setRowHeight(index, layout.height);
            _heightsMoved = true;
        }
    }
    _layoutOrder.push_front(index);
    auto& slot = _layouts[index];
    slot = {std::move(layout), _layoutOrder.begin()};
    while (int(_layouts.size()) > kLayoutCacheRows) {
        const int oldest = _layoutOrder.back();
        _layoutOrder.pop_back();
        _layouts.erase(oldest);
    }
    return _layouts.at(index).first;
}

void ChatMessageListView::_layoutVisible() {
    if (_width != viewport()->width()) {
        _width = viewport()->width();
        _heights.clear();
        _layouts.clear();
        _layoutOrder.clear();
        _prefixDirty = true;
    }
    const double view = viewport()->height();
    for (int round = 0; round < 4; ++round) {
        _ensurePrefix();
        _heightsMoved = false;
        _pixels = std::clamp(_pixels, 0.0, maxPixels());
        const double from = _pixels - view;
        const double to = _pixels + 2 * view;
        const auto first = std::upper_bound(_prefix.begin(), _prefix.end(), from);
        int index = std::max(0, int(first - _prefix.begin()) - 1);
        const int count = rowCount();
        for (; index < count && _prefix[std::size_t(index)] < to; ++index) {
            rowLayout(index);
        }
        if (!_heightsMoved && !_prefixDirty) {
            break;
        }
    }
    _syncScrollBar();
}

void ChatMessageListView::_syncScrollBar() {
    _syncing = true;
    const double max = maxPixels();
    verticalScrollBar()->setRange(0, int(std::ceil(max)));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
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
    return QRectF(0, base + _pixels - _prefix[std::size_t(index)] - h, viewport()->width(), h);
}

int ChatMessageListView::indexAt(QPoint point) const {
    _ensurePrefix();
    const double total = _prefix.back();
    const double view = viewport()->height();
    const double base = total < view ? total : view;
    const double fromEnd = base + _pixels - point.y();
    if (fromEnd < 0 || fromEnd >= total) {
        return -1;
    }
    const auto it = std::upper_bound(_prefix.begin(), _prefix.end(), fromEnd);
    return int(it - _prefix.begin()) - 1;
}

void ChatMessageListView::setPixels(double pixels) {
    _pixels = pixels;
    _layoutVisible();
    _report();
    viewport()->update();
}

void ChatMessageListView::animateToPixels(double pixels, int durationMs) {
    _animation.stop();
    if (durationMs <= 0) {
        setPixels(pixels);
        return;
    }
    _animation.setStartValue(_pixels);
    _animation.setEndValue(std::clamp(pixels, 0.0, maxPixels()));
    _animation.setDuration(durationMs);
    _animation.start();
}

void ChatMessageListView::scrollToIndex(int index, int durationMs) {
    if (index < 0 || index >= rowCount()) {
        return;
    }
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

void ChatMessageListView::_report() {
    if (onScroll) {
        onScroll(_pull < 0 ? _pull : _pixels, maxPixels());
    }
}

void ChatMessageListView::paintEvent(QPaintEvent*) {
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
        ChatRowLayout backdrop;
        backdrop.pieces.push_back(picture);
        paintChatRow(painter, backdrop, _images);
    }
    const double view = viewport()->height();
    _ensurePrefix();
    const auto first = std::upper_bound(_prefix.begin(), _prefix.end(), _pixels);
    const int count = rowCount();
    for (int index = std::max(0, int(first - _prefix.begin()) - 1);
         index < count && _prefix[std::size_t(index)] < _pixels + view; ++index) {
        const QRectF rect = rowRect(index);
        const ChatRowLayout& row = rowLayout(index);
        painter.save();
        painter.translate(0, rect.top());
        paintChatRow(painter, row, _images);
        painter.restore();
    }
}

void ChatMessageListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    _layoutVisible();
    _report();
}

void ChatMessageListView::scrollContentsBy(int, int) {
    if (_syncing) {
        return;
    }
    _pixels = maxPixels() - verticalScrollBar()->value();
    _layoutVisible();
    _report();
    viewport()->update();
}

void ChatMessageListView::wheelEvent(QWheelEvent* event) {
    const double delta = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 2.0;
    _animation.stop();
    if (delta < 0 && _pixels <= 0) {
        // Already at the newest end: the wheel pulls past it until it rests.
        _pull += delta;
        _pullRest->start(kPullRestMs);
        _report();
    } else {
        _pull = 0;
        setPixels(_pixels + delta);
    }
    event->accept();
}

void ChatMessageListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _held = false;
    _pressPoint = event->position().toPoint();
    _pressGlobal = event->globalPosition().toPoint();
    _pressHold->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void ChatMessageListView::mouseMoveEvent(QMouseEvent* event) {
    if (_pressed && (event->position().toPoint() - _pressPoint).manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) {
        _pressed = false;
        _pressHold->stop();
    }
}

void ChatMessageListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) {
        return;
    }
    _pressed = false;
    _pressHold->stop();
    if (_held) {
        return;
    }
    const int index = indexAt(_pressPoint);
    if (index > 0) {
        const QRectF rect = rowRect(index);
        const ChatRowLayout& row = rowLayout(index);
        if (const RowHitArea* hit = row.hitAt(QPointF(_pressPoint) - rect.topLeft()); hit != nullptr) {
            if (onRowTap) {
                onRowTap(index, *hit, _pressGlobal);
            }
            return;
        }
    }
    if (onBackgroundTap) {
        onBackgroundTap();
    }
}

void ChatMessageListView::contextMenuEvent(QContextMenuEvent* event) {
    _openMenuAt(event->pos(), event->globalPos());
    event->accept();
}

void ChatMessageListView::_openMenuAt(QPoint point, QPoint globalPos) {
    const int index = indexAt(point);
    if (index <= 0 || !onRowMenu) {
        return;
    }
    const QRectF rect = rowRect(index);
    const ChatRowLayout& row = rowLayout(index);
    const QRectF content = row.content.translated(rect.topLeft());
    if (content.isEmpty() || !content.contains(QPointF(point))) {
        return;
    }
    const QPoint topLeft = viewport()->mapToGlobal(content.topLeft().toPoint());
    onRowMenu(index, QRect(topLeft, content.size().toSize()), globalPos);
}
