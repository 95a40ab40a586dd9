/*
 * Shows side-by-side wheels and turns mouse, touchpad and key input into row selections. Each
 * wheel has a drawn position and a target: input sets the target, mostly through _moveTo, and the
 * clock's timer eases the position towards it in _tick. In parallel, select stores the chosen row,
 * tells the adapter and emits the signal. Lengths and selections are taken from the adapter in
 * _readColumns, and the other methods rely on those cached lengths. The adapter answers for one
 * current column, so setColumn has to come before getLength, itemText or itemIcon.
 */
#include "common/ui/wheel_picker/wheel_picker.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/theme/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Motion is computed from elapsed time, so this interval sets how smooth it looks, not how long it
// takes.
constexpr int kTickMs = 16;
// How long a wheel takes to come to rest on a row, and the longest run-out of a fling.
constexpr qint64 kSettleMs = 200;
constexpr qint64 kMaxFlingMs = 900;
// How far a fling runs on: the release speed (rows per second) times this.
constexpr double kFlingReach = 0.3;
// Pointer samples older than this do not count towards the release speed.
constexpr qint64 kVelocityWindowMs = 100;
// Rows Page Up and Page Down turn a wheel.
constexpr int kPageRows = 5;
// Space between a row's icon and its text.
constexpr double kIconGap = 6;
// Past its first or last row a dragged wheel follows the pointer this much.
constexpr double kOverscrollFollow = 0.3;

// The % operator keeps the sign of its left side, so a negative remainder is lifted by one length:
// with 5 rows, -1 becomes 4 and 7 becomes 2. The length must be above zero; callers check that
// first.
int wrapIndex(qint64 value, int length) {
    const qint64 m = value % length;
    return int(m < 0 ? m + length : m);
}

// Blends all four channels, alpha included: t = 0 gives a, t = 1 gives b. The range of t is not
// checked here, so the caller caps it at 1.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

// The order matters: the adapter is attached first because initSelects and doShow write selections
// through its picker pointer, and the columns are read last so that those selections get clamped
// to the real lengths.
WheelPicker::WheelPicker(std::shared_ptr<WheelPickerAdapter> adapter, QWidget* parent)
    : QWidget(parent), _adapter(std::move(adapter)) {
    // Qt does not clear the background under this attribute, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    _adapter->attach(this);
    connect(_adapter.get(), &WheelPickerAdapter::dataChanged, this, &WheelPicker::refresh);
    _adapter->initSelects();
    _adapter->doShow();
    _readColumns();
    // Setting both values directly lets the picker open at rest on its selections instead of
    // scrolling there from row 0.
    for (int c = 0; c < columnCount(); ++c) {
        _columns[c].position = _columns[c].target = selected(c);
    }
    setKeyColumn(0);
    AppTheme::listen(this, [this] { update(); });
}

WheelPicker::~WheelPicker() {
    // The adapter is shared and can outlive this widget, so its raw pointer is cleared. If another
    // picker has attached itself meanwhile, that link is left alone.
    if (_adapter && _adapter->picker() == this) {
        _adapter->attach(nullptr);
    }
}

void WheelPicker::setLooping(bool looping) {
    _looping = looping;
    update();
}

void WheelPicker::setTextStyles(TextStyleName selectedStyle, TextStyleName itemStyle) {
    _selectedStyle = selectedStyle;
    _itemStyle = itemStyle;
    update();
}

void WheelPicker::setBackgroundColor(PaletteColor colour) {
    _background = colour;
    update();
}

int WheelPicker::length(int column) const {
    return column >= 0 && column < columnCount() ? _columns[column].length : 0;
}

int WheelPicker::selected(int column) const {
    return column >= 0 && column < _selecteds.size() ? _selecteds.at(column) : 0;
}

void WheelPicker::setSelecteds(const QList<int>& selecteds) {
    _selecteds = selecteds;
}

void WheelPicker::setSelected(int column, int index) {
    if (column < 0) {
        return;
    }
    // Missing columns to the left are filled with row 0: storing row 4 for column 2 in an empty
    // list gives 0, 0, 4.
    while (_selecteds.size() <= column) {
        _selecteds.append(0);
    }
    _selecteds[column] = index;
}

void WheelPicker::select(int column, int index) {
    if (column < 0 || column >= columnCount() || index < 0 || index >= length(column)) {
        return;
    }
    // The choice is stored before doSelect so that the adapter works from the new selection, and
    // the column cursor is set for it as well. An unchanged index skips all that but can still
    // bring the wheel back to its row below.
    const bool changed = index != selected(column);
    if (changed) {
        setSelected(column, index);
        _adapter->setColumn(column - 1);
        _adapter->doSelect(column, index);
    }
    // The adapter may have moved the selection (a bound, a shorter month); the wheel follows it.
    if (_indexAt(column, _columns[column].target) != selected(column)) {
        _moveTo(column, _targetFor(column, selected(column)), kSettleMs);
    }
    // Emitted last, so listeners receive the selections after any correction made by the adapter.
    if (changed) {
        Q_EMIT selectionChanged(column, _selecteds);
    }
}

// The adapter writes its selections first, then _readColumns clamps them to the new lengths, and
// then the wheels are compared with the result.
void WheelPicker::refresh() {
    _adapter->doShow();
    _readColumns();
    // The wheel the keys turn may have lost its rows (a day wheel of no month).
    setKeyColumn(_keyColumn);
    for (int c = 0; c < columnCount(); ++c) {
        // A wheel being dragged follows the pointer; a new target here would pull it away. Its
        // release sets a target again.
        if (c == _dragColumn && _dragging) {
            continue;
        }
        // The second test catches a target that maps to the right row without lying on it. After
        // looping is turned off, target 12 in a wheel of 5 rows clamps to row 4, yet the wheel
        // still has to travel back to 4.
        if (_indexAt(c, _columns[c].target) != selected(c) ||
            (!_looping && std::abs(_columns[c].target - selected(c)) > 1e-9)) {
            _moveTo(c, _targetFor(c, selected(c)), kSettleMs);
        }
    }
    update();
}

int WheelPicker::columnAt(double x, double width, const QList<double>& weights) {
    double total = 0;
    for (double w : weights) {
        total += w;
    }
    if (total <= 0) {
        return -1;
    }
    double cumulative = 0;
    for (int i = 0; i < weights.size(); ++i) {
        cumulative += weights.at(i);
        // With weights 1, 2, 1 and a width of 400 the right edges are 100, 300 and 400, so x = 100
        // is column 0 and x = 101 is column 1. A negative x falls into column 0, an x beyond 400
        // into none.
        if (width * cumulative / total >= x) {
            return i;
        }
    }
    return -1;
}

QList<double> WheelPicker::columnWeights() const {
    QList<double> weights;
    for (int c = 0; c < columnCount(); ++c) {
        weights << _adapter->columnWeight(c);
    }
    return weights;
}

QRectF WheelPicker::columnRect(int column) const {
    const QList<double> weights = columnWeights();
    double total = 0;
    for (double w : weights) {
        total += w;
    }
    if (column < 0 || column >= weights.size() || total <= 0) {
        return {};
    }
    double before = 0;
    for (int i = 0; i < column; ++i) {
        before += weights.at(i);
    }
    // Both edges come from running sums of the weights, so neighbouring columns share the same
    // edge without gaps.
    const double left = width() * before / total;
    const double right = width() * (before + weights.at(column)) / total;
    return QRectF(left, 0, right - left, height());
}

double WheelPicker::position(int column) const {
    return column >= 0 && column < columnCount() ? _columns[column].position : 0;
}

bool WheelPicker::isSettled() const {
    // Exact comparison of doubles works here because _tick assigns the target itself at the end of
    // a motion.
    return std::all_of(_columns.begin(), _columns.end(),
                       [](const Column& c) { return c.position == c.target; }) &&
           !_dragging;
}

QSize WheelPicker::sizeHint() const {
    return QSize(280, 5 * kItemHeight);
}

QSize WheelPicker::minimumSizeHint() const {
    return QSize(60, 3 * kItemHeight);
}

void WheelPicker::setKeyColumn(int column) {
    // A wheel without rows takes no keys: the nearest one with rows the way the keys went does.
    const int count = columnCount();
    // The direction comes from the old key column, so it is taken before that changes. If Left is
    // pressed on column 1 and column 0 has no rows, the search runs to -1 and the keys stay on
    // column 1. Passing the current column, as refresh does, searches to the right.
    const int step = column < _keyColumn ? -1 : 1;
    int to = std::clamp(column, 0, std::max(0, count - 1));
    while (to >= 0 && to < count && length(to) <= 0) {
        to += step;
    }
    if (to >= 0 && to < count) {
        _keyColumn = to;
    }
    _placeRing();
}

void WheelPicker::_placeRing() {
    const QRectF area = columnRect(_keyColumn);
    if (area.isEmpty()) {
        FocusRing::setShape(this, 8);
        return;
    }
    const double middle = height() / 2.0;
    const QRect band = QRectF(area.left() + 2, middle - kItemHeight / 2.0, area.width() - 4, kItemHeight).toAlignedRect();
    // QRect::right() is left + width - 1, hence the extra 1: in a widget 100 wide, a band from 2
    // with width 96 has right() 97 and leaves a margin of 2.
    FocusRing::setShape(this, 8, QMargins(band.left(), band.top(), width() - band.right() - 1, height() - band.bottom() - 1));
}

void WheelPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeRing();
}

// Columns are read left to right and each selection is clamped before the next length is asked
// for, so a column that depends on its left neighbour sees a valid row there. Row 30 in a column
// that now has 28 rows becomes 27; an empty column gets 0.
void WheelPicker::_readColumns() {
    const int count = std::max(0, _adapter->columnCount());
    _columns.resize(count);
    while (_selecteds.size() < count) {
        _selecteds.append(0);
    }
    for (int c = 0; c < count; ++c) {
        _adapter->setColumn(c - 1);
        _columns[c].length = std::max(0, _adapter->getLength());
        _selecteds[c] = std::clamp(_selecteds[c], 0, std::max(0, _columns[c].length - 1));
    }
}

double WheelPicker::_targetFor(int column, int index) const {
    const Column& col = _columns[column];
    if (!_looping || col.length <= 0) {
        return index;
    }
    // The shorter way round from where the wheel is heading.
    const qint64 base = std::llround(col.target);
    // With 12 rows, a target of 11 and index 0, delta is -11 and becomes 1, so the wheel goes on
    // to 12 rather than back through all rows. With an even length, a tie of half a turn goes
    // forwards. The result can lie outside the column; _indexAt wraps it.
    int delta = index - wrapIndex(base, col.length);
    if (delta > col.length / 2) {
        delta -= col.length;
    } else if (delta < -(col.length - 1) / 2) {
        delta += col.length;
    }
    return double(base + delta);
}

// Rounds to the nearest row, then wraps or clamps: with 12 rows, position 12 is row 0 when looping
// and row 11 otherwise. An empty column gives 0, the same value its selection is clamped to.
int WheelPicker::_indexAt(int column, double position) const {
    const Column& col = _columns[column];
    if (col.length <= 0) {
        return 0;
    }
    const qint64 row = std::llround(position);
    return _looping ? wrapIndex(row, col.length) : int(std::clamp<qint64>(row, 0, col.length - 1));
}

// Past an end only part of the excess counts: with last row 9, position 11 becomes 9.6. A looping
// wheel has no ends, so it passes unchanged.
double WheelPicker::_limited(int column, double position) const {
    const Column& col = _columns[column];
    if (_looping || col.length <= 0) {
        return position;
    }
    const double last = col.length - 1;
    if (position < 0) {
        return position * kOverscrollFollow;
    }
    if (position > last) {
        return last + (position - last) * kOverscrollFollow;
    }
    return position;
}

void WheelPicker::_moveTo(int column, double target, qint64 durationMs) {
    Column& col = _columns[column];
    col.target = target;
    // Starting from the drawn position lets a new target take over in mid-motion without a jump.
    col.from = col.position;
    col.startMs = Clock::instance().elapsedMs();
    col.durationMs = durationMs;
    // A picker that is not visible goes to its row at once, needing no timer, and counts as
    // settled straight away.
    if (!isVisible()) {
        col.position = target;
        update();
        return;
    }
    _startMotion();
}

void WheelPicker::_startMotion() {
    Clock& clock = Clock::instance();
    // A timer belongs to the clock that made it; another clock (a test's) makes its own.
    if (_timer.isNull() || _timerClock != &clock) {
        delete _timer.data();
        _timer = clock.createTimer(this);
        _timerClock = &clock;
        connect(_timer.data(), &ClockTimer::timeout, this, &WheelPicker::_tick);
    }
    // One timer serves all the wheels. Restarting it while active would put off the next tick of
    // those already moving.
    if (!_timer->isActive()) {
        _timer->start(kTickMs);
    }
}

void WheelPicker::_tick() {
    const qint64 now = Clock::instance().elapsedMs();
    bool moving = false;
    for (int c = 0; c < columnCount(); ++c) {
        Column& col = _columns[c];
        // A wheel that is pressed but not yet dragged is skipped too, since the press made its
        // position and target equal.
        if ((c == _dragColumn && _dragging) || col.position == col.target) {
            continue;
        }
        const double t = col.durationMs > 0 ? double(now - col.startMs) / double(col.durationMs) : 1.0;
        if (t >= 1.0) {
            col.position = col.target;
            continue;
        }
        // Ease out (cubic): quick at first, slowing to a stop on the row.
        const double eased = 1.0 - std::pow(1.0 - std::max(0.0, t), 3);
        // Halfway through the time, eased is 1 - 0.5³ = 0.875, so a move from row 2 to row 10 is
        // already drawn at row 9.
        col.position = col.from + (col.target - col.from) * eased;
        moving = true;
    }
    // Wheels that arrived in this pass do not count as moving; the update below still paints them
    // at rest. The next _moveTo starts the timer again.
    if (!moving && _timer) {
        _timer->stop();
    }
    update();
}

// Painted from back to front: background, band, rows, then the edge fades, which must come after
// the rows to cover them.
void WheelPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), KitStyle::color(_background));

    // The band behind the selected row runs across every column.
    const double middle = height() / 2.0;
    const QRectF band(4, middle - kItemHeight / 2.0, width() - 8, kItemHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitStyle::color(PaletteColor::c_grayF2));
    painter.drawRoundedRect(band, 8, 8);

    for (int c = 0; c < columnCount(); ++c) {
        _drawColumn(painter, c);
    }

    // Rows fade into the background at the top and bottom edges.
    const double fadeHeight = std::min(36.0, std::max(0.0, middle - kItemHeight / 2.0));
    // The height is limited so that the fade ends at the band: a picker 100 high has 30 pixels
    // above it and gets a fade of 30, not 36.
    if (fadeHeight > 0) {
        const QColor solid = KitStyle::color(_background);
        // The clear end keeps the background's own red, green and blue, so the gradient changes
        // opacity without tinting the rows.
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient top(0, 0, 0, fadeHeight);
        top.setColorAt(0, solid);
        top.setColorAt(1, clear);
        painter.fillRect(QRectF(0, 0, width(), fadeHeight), top);
        QLinearGradient bottom(0, height() - fadeHeight, 0, height());
        bottom.setColorAt(0, clear);
        bottom.setColorAt(1, solid);
        painter.fillRect(QRectF(0, height() - fadeHeight, width(), fadeHeight), bottom);
    }
}

void WheelPicker::_drawColumn(QPainter& painter, int column) const {
    const Column& col = _columns[column];
    if (col.length <= 0) {
        return;
    }
    const QRectF area = columnRect(column);
    const TextStyle selectedStyle = KitStyle::text(_selectedStyle);
    const TextStyle itemStyle = KitStyle::text(_itemStyle);
    const double middle = height() / 2.0;
    const double reach = middle / kItemHeight + 1;  // rows visible on either side
    // In a picker 200 high, reach is 100 / 40 + 1 = 3.5, so at position 2 rows -2 to 6 are tried.
    // The spare row at each end covers rows that are partly in view.
    const auto first = qint64(std::floor(col.position - reach));
    const auto last = qint64(std::ceil(col.position + reach));

    painter.save();
    painter.setClipRect(area);
    // Drawing the previous column left the cursor there, so it is set again before any text or
    // icon is asked for.
    _adapter->setColumn(column - 1);
    for (qint64 row = first; row <= last; ++row) {
        int index = int(row);
        if (_looping) {
            index = wrapIndex(row, col.length);
        } else if (row < 0 || row >= col.length) {
            continue;
        }
        const double distance = double(row) - col.position;
        const double t = std::min(1.0, std::abs(distance));
        // The style switches over at half a row, while size and colour blend continuously: between
        // sizes 20 and 15, a row half a step off the middle is drawn at 17.5.
        TextStyle style = t < 0.5 ? selectedStyle : itemStyle;
        style.fontSize = selectedStyle.fontSize + (itemStyle.fontSize - selectedStyle.fontSize) * t;
        QColor colour = mix(selectedStyle.color, itemStyle.color, t);
        // Rows fade towards the edges of the wheel.
        const double fade = std::clamp((std::abs(distance) - 0.5) / std::max(0.5, reach - 1.5), 0.0, 1.0);
        // With a reach of 3.5 the fade starts half a row from the middle and is complete at 2.5
        // rows, where 35 percent of the colour's opacity remains.
        colour.setAlphaF(float(colour.alphaF() * (1.0 - 0.65 * fade)));

        const QString text = _adapter->itemText(index);
        const QString glyph = MaterialIcons::glyph(_adapter->itemIcon(index));
        const double room = area.width() - 8;
        // An icon goes before the text, a little larger than it.
        const auto iconFont = [&] { return MaterialIcons::font(int(std::lround(style.fontSize * 1.3))); };
        // Both lambdas capture the style by reference, so calling them after the font has shrunk
        // measures the new size.
        const auto widthOf = [&] {
            double wide = QFontMetricsF(style.font()).horizontalAdvance(text);
            if (!glyph.isEmpty()) {
                wide += QFontMetricsF(iconFont()).horizontalAdvance(glyph) + (text.isEmpty() ? 0 : kIconGap);
            }
            return wide;
        };
        const double wide = widthOf();
        // Text too wide for its column is scaled in proportion: 200 pixels in a room of 100 halves
        // the font, but not below 8, where it may still be too wide.
        if (wide > room && wide > 0) {
            style.fontSize = std::max(8.0, style.fontSize * room / wide);
        }
        painter.setPen(colour);
        const QRectF rowRect(area.left() + 4, middle + distance * kItemHeight - kItemHeight / 2.0, room,
                             kItemHeight);
        if (glyph.isEmpty()) {
            painter.setFont(style.font());
            painter.drawText(rowRect, Qt::AlignCenter, text);
        } else {
            const QFont glyphFont = iconFont();
            const double glyphWidth = QFontMetricsF(glyphFont).horizontalAdvance(glyph);
            // Icon and text are centred as one block. Capping its width at the room keeps an
            // oversized block from starting left of the row.
            const double left = rowRect.center().x() - std::min(room, widthOf()) / 2;
            painter.setFont(glyphFont);
            painter.drawText(QRectF(left, rowRect.top(), glyphWidth, kItemHeight), Qt::AlignCenter, glyph);
            painter.setFont(style.font());
            painter.drawText(QRectF(left + glyphWidth + kIconGap, rowRect.top(),
                                    rowRect.right() - left - glyphWidth - kIconGap, kItemHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    painter.restore();
}

void WheelPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int column = columnAt(event->position().x(), width(), columnWeights());
    if (column < 0 || length(column) <= 0) {
        event->ignore();
        return;
    }
    // A press just prepares a drag; _dragging stays false until the pointer has moved far enough,
    // which lets the release tell a click from a drag.
    _dragColumn = column;
    _dragging = false;
    _pressPos = event->position();
    Column& col = _columns[column];
    // A press stops the wheel where it is.
    col.target = col.position;
    _pressPosition = col.position;
    _samples.clear();
    _samples.push_back({Clock::instance().elapsedMs(), event->position().y()});
    event->accept();
}

void WheelPicker::mouseMoveEvent(QMouseEvent* event) {
    if (_dragColumn < 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double dy = event->position().y() - _pressPos.y();
    if (!_dragging && std::abs(dy) < QApplication::startDragDistance()) {
        return;
    }
    _dragging = true;
    Column& col = _columns[_dragColumn];
    // Measured from the press, not from the last event, so errors do not add up: 80 pixels up from
    // row 3 gives 3 + 2 = 5. The target moves along, which leaves _tick nothing to animate.
    col.position = col.target = _limited(_dragColumn, _pressPosition - dy / kItemHeight);
    const qint64 now = Clock::instance().elapsedMs();
    _samples.push_back({now, event->position().y()});
    while (_samples.size() > 2 && now - _samples.front().ms > kVelocityWindowMs) {
        _samples.erase(_samples.begin());
    }
    update();
    event->accept();
}

void WheelPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragColumn < 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int column = _dragColumn;
    const bool dragged = _dragging;
    // The drag state is cleared before select, because a refresh triggered by the adapter skips a
    // column that is still being dragged.
    _dragColumn = -1;
    _dragging = false;
    Column& col = _columns[column];
    // A click does not choose the row under the pointer; it sends the wheel, which the press may
    // have stopped between rows, back to its selection.
    if (!dragged) {
        _moveTo(column, _targetFor(column, selected(column)), kSettleMs);
        event->accept();
        return;
    }
    // Rows per second over the last moments of the drag; upward drags run on to later rows.
    double speed = 0;
    const qint64 now = Clock::instance().elapsedMs();
    const Sample* from = nullptr;
    for (const Sample& s : _samples) {
        // Samples run from oldest to newest, so the first match spans the longest recent stretch.
        // Requiring an earlier time avoids dividing by zero below, and a pointer held still before
        // release finds no sample and keeps speed 0.
        if (now - s.ms <= kVelocityWindowMs && now > s.ms) {
            from = &s;
            break;
        }
    }
    if (from != nullptr) {
        speed = -(event->position().y() - from->y) / kItemHeight / (double(now - from->ms) / 1000.0);
    }
    // Moving 40 pixels up in 50 ms is 20 rows per second, and 20 * 0.3 adds 6 rows before
    // rounding.
    double target = std::round(col.position + speed * kFlingReach);
    if (!_looping) {
        target = std::clamp(target, 0.0, double(std::max(0, col.length - 1)));
    }
    // An eased run-out starts at three times its mean speed: match it to the release speed.
    qint64 duration = kSettleMs;
    if (std::abs(speed) > 0) {
        // For those 6 rows at 20 rows per second this gives 3000 * 6 / 20 = 900 ms, just at the
        // upper limit.
        duration = std::clamp(qint64(3000.0 * std::abs(target - col.position) / std::abs(speed)), kSettleMs, kMaxFlingMs);
    }
    // The motion is set before the choice: select then finds the target on the chosen row and
    // keeps the fling's duration, while a correction by the adapter can still redirect the wheel.
    _moveTo(column, target, duration);
    select(column, _indexAt(column, target));
    event->accept();
}

void WheelPicker::wheelEvent(QWheelEvent* event) {
    const int column = columnAt(event->position().x(), width(), columnWeights());
    if (column < 0 || length(column) <= 0) {
        event->ignore();
        return;
    }
    int rows = 0;
    if (!event->pixelDelta().isNull()) {
        // Whole rows are taken out and the rest is carried over: 50 pixels turn one row and leave
        // 10. The cast truncates towards zero, so both directions behave alike.
        _wheelPixels += event->pixelDelta().y();
        rows = int(_wheelPixels / kItemHeight);
        _wheelPixels -= rows * kItemHeight;
    } else {
        _wheelAngle += event->angleDelta().y();
        // A standard notch reports 120; a finer wheel sending 40 at a time turns a row on every
        // third event.
        rows = _wheelAngle / 120;
        _wheelAngle -= rows * 120;
    }
    // Accepted even when no full row has gathered, so that a surrounding scroll area does not move
    // in the meantime.
    event->accept();
    if (rows == 0) {
        return;
    }
    // Turning the wheel away from the user goes back to earlier rows.
    _turn(column, -rows);
}

void WheelPicker::_turn(int column, int rows) {
    Column& col = _columns[column];
    // Counting from the target rather than the drawn position lets quick steps add up: two notches
    // during one motion move two rows. The column must have rows, as the clamp below needs an
    // upper bound of at least 0; both callers check this.
    double target = std::round(col.target) + rows;
    if (!_looping) {
        target = std::clamp(target, 0.0, double(col.length - 1));
    }
    _moveTo(column, target, kSettleMs);
    select(column, _indexAt(column, target));
}

void WheelPicker::keyPressEvent(QKeyEvent* event) {
    const int column = _keyColumn;
    if (column < 0 || column >= columnCount() || length(column) <= 0 ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = length(column) - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        _turn(column, -1);
        break;
    case Qt::Key_Down:
        _turn(column, 1);
        break;
    case Qt::Key_PageUp:
        _turn(column, -kPageRows);
        break;
    case Qt::Key_PageDown:
        _turn(column, kPageRows);
        break;
    case Qt::Key_Home:
        // The turn is relative, so a looping wheel stays on its current lap: with 12 rows and
        // target 14 it shows row 2 and goes back to 12, which is row 0.
        _turn(column, -_indexAt(column, std::round(_columns[column].target)));
        break;
    case Qt::Key_End:
        _turn(column, last - _indexAt(column, std::round(_columns[column].target)));
        break;
    case Qt::Key_Left:
        setKeyColumn(column - 1);
        break;
    case Qt::Key_Right:
        setKeyColumn(column + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
