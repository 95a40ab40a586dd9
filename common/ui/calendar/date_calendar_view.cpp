/*
 * Draws one month as a grid of day cells under a header, and turns clicks and keys into changes of
 * the caller's range and focused day. The month on show is not stored: it follows from the focused
 * day held within the limits, so moving that day also turns the page. Painting, hit testing and
 * the focus ring all take their cells from dayRect(), which counts from gridStart(). Clicks and
 * Enter meet in tapDay(), which edits the range, while arrow keys and month buttons move only the
 * focused day. Writes to the focused day or the picker flag reach the screen through the observer
 * set up in the constructor.
 */
#include "common/ui/calendar/date_calendar_view.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/lunar/date_chinese_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWeekdays = 7;
// Six rows cover the worst case: a month starting on Sunday has 6 leading days, and 6 + 31 = 37
// cells do not fit in five rows of 7.
constexpr int kRows = 6;
// The day's number and its marks sit in a box this wide and high, centred in the cell.
constexpr double kMarkerHeight = 46;
// An upper bound: where it is used, the width is also held to the cell's width less 4.
constexpr double kMarkerWidth = 52;
constexpr double kLabelPoints = 10;
constexpr double kSmallestLabelPoints = 4;

// Days are turned into local midnights here before they are stored or compared with the range's
// ends.
QDateTime midnight(const QDate& day) {
    return QDateTime(day, QTime(0, 0), Qt::LocalTime);
}

// A chevron pointing down (or up) inside `box`.
void drawChevron(QPainter& painter, const QRectF& box, bool up, const QColor& colour, double stroke = 1.8) {
    // The height is a fixed share of the box: a 16-pixel box gives a chevron 8 wide and about 4
    // high.
    const double w = box.width() * 0.5;
    const double h = box.height() * 0.26;
    const QPointF c = box.center();
    QPainterPath path;
    if (up) {
        path.moveTo(c.x() - w / 2, c.y() + h / 2);
        path.lineTo(c.x(), c.y() - h / 2);
        path.lineTo(c.x() + w / 2, c.y() + h / 2);
    } else {
        path.moveTo(c.x() - w / 2, c.y() - h / 2);
        path.lineTo(c.x(), c.y() + h / 2);
        path.lineTo(c.x() + w / 2, c.y() - h / 2);
    }
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The path is open, and a brush left on the painter would fill it as a triangle.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// A chevron pointing left or right inside `box`.
void drawSideChevron(QPainter& painter, const QRectF& box, bool left, const QColor& colour) {
    const double w = box.width() * 0.22;
    const double h = box.height() * 0.44;
    const QPointF c = box.center();
    QPainterPath path;
    // The sign of w / 2 mirrors the shape: the tip lies left of the centre for `left` and right of
    // it otherwise.
    path.moveTo(c.x() + (left ? w / 2 : -w / 2), c.y() - h / 2);
    path.lineTo(c.x() + (left ? -w / 2 : w / 2), c.y());
    path.lineTo(c.x() + (left ? w / 2 : -w / 2), c.y() + h / 2);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace

DateCalendarView::DateCalendarView(DateTimeSelectRange* range, DateTimeSelectRange limits, bool rangeMode,
                                   Rx<QDateTime>* focusedDay, MonthPicker monthPicker, QWidget* parent)
    : QWidget(parent),
      _range(range),
      _limits(std::move(limits)),
      _rangeMode(rangeMode),
      _focusedDay(focusedDay),
      _monthPicker(std::move(monthPicker)) {
    // Qt does not clear the background of an opaque widget, so paintEvent() has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 56 + 28 + 6 * 52 = 396 pixels, the same height as sizeHint(); the vertical policy is fixed
    // because the rows do not stretch.
    setMinimumHeight(kHeaderHeight + kWeekdayHeight + kRows * kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // A range that already has an end decides the month shown first, over whatever day the caller
    // had focused; today is used only when neither is set.
    if (_range->end.isValid()) {
        _focusedDay->set(_range->end);
    }
    if (!_focusedDay->value().isValid()) {
        _focusedDay->set(Clock::instance().now());
    }
    // showMonth() and _moveKeyDay() rely on this: they only set the focused day and ask for no
    // repaint themselves.
    observeReactive(this, {_focusedDay, &_monthPickerOpen}, [this] {
        _placeRing();
        update();
    });
    AppTheme::listen(this, [this] { update(); });
    _placeRing();
}

// A missing limit falls back to a fixed date, so the callers can compare and clamp without
// checking for invalid dates.
QDate DateCalendarView::firstDay() const {
    return _limits.begin.isValid() ? _limits.begin.date() : QDate(1930, 1, 1);
}

QDate DateCalendarView::lastDay() const {
    return _limits.end.isValid() ? _limits.end.date() : QDate(2030, 12, 31);
}

QDate DateCalendarView::shownMonth() const {
    QDate focused = _focusedDay->value().date();
    // std::clamp is undefined when the upper bound is below the lower one, which limits in the
    // wrong order would cause; std::max rules that out. The same form is used wherever the focused
    // day is clamped.
    focused = std::clamp(focused, firstDay(), std::max(firstDay(), lastDay()));
    return QDate(focused.year(), focused.month(), 1);
}

QDate DateCalendarView::gridStart() const {
    const QDate first = shownMonth();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday. 1 May 2024 is a Wednesday (3), so the
    // grid goes back two days to Monday 29 April.
    return first.addDays(-(first.dayOfWeek() - 1));
}

QRect DateCalendarView::dayRect(const QDate& day) const {
    const qint64 offset = gridStart().daysTo(day);
    // A day outside the 42 cells gets an empty rectangle, which contains no point.
    if (offset < 0 || offset >= kWeekdays * kRows) {
        return {};
    }
    // With a grid from 29 April, 5 May has offset 6 and lands in row 0, column 6; 6 May has offset
    // 7 and starts row 1.
    const int row = int(offset / kWeekdays);
    const int column = int(offset % kWeekdays);
    const double cell = width() / double(kWeekdays);
    // Both edges are rounded from the exact column position, so neighbours share an edge without
    // gap or overlap. At a width of 400, column 2 spans 114 to 171 and column 3 spans 171 to 229,
    // one pixel wider.
    const int left = int(std::lround(column * cell));
    const int right = int(std::lround((column + 1) * cell));
    return QRect(left, kHeaderHeight + kWeekdayHeight + row * kRowHeight, right - left, kRowHeight);
}

QString DateCalendarView::titleText() const {
    const QDate month = shownMonth();
    const DateLocale& names = DateTimeUtil::dateLocale();
    // The month by number in Chinese, by name in English.
    const QString monthText = LocaleMessages::isCurrentZh() ? QString::number(month.month())
                                                            : names.monthsLong.at(month.month() - 1);
    return KitText::calendarMonthTitle.text().arg(QString::number(month.year()), monthText);
}

double DateCalendarView::_titleHalfWidth() const {
    // Must measure with the style paintEvent() draws the title in, since the chevron and the
    // clickable title area are placed from this width.
    return QFontMetricsF(KitStyle::text(TextStyleName::f_b_17_black80).font()).horizontalAdvance(titleText()) / 2;
}

QRect DateCalendarView::titleRect() const {
    // The centred title and its chevron, and at least the middle 180 pixels.
    const int half = std::max(90, int(std::ceil(_titleHalfWidth())));
    // QRect::right() is the last pixel inside, hence the + 1. With a width of 364 and a half title
    // of 100, the left edge is 82, the chevron ends at 301 and the area is 220 wide.
    return QRect(width() / 2 - half, 0, chevronRect().right() + 1 - (width() / 2 - half), kHeaderHeight);
}

QRect DateCalendarView::chevronRect() const {
    // Departure: the chevron just after the centred title, not at half the width + 60: a long English month
    // ("September 2026") would run under it.
    return QRect(int(std::ceil(width() / 2.0 + _titleHalfWidth())) + kChevronGap, 24, kChevronSize, kChevronSize);
}

QRect DateCalendarView::previousRect() const {
    // Larger than the arrow drawn in it, to be easy to hit; nextRect() mirrors it with the same
    // 4-pixel distance from the edge.
    return QRect(4, 12, 44, 40);
}

QRect DateCalendarView::nextRect() const {
    return QRect(width() - 48, 12, 44, 40);
}

std::optional<int> DateCalendarView::ordinalOf(const DateTimeSelectRange& range, const QDate& day) {
    const std::optional<double> total = range.totalDays();
    // A range of a single day shows no ordinal, and neither does one whose length is unknown.
    if (!total || *total <= 1 || !range.inRange(midnight(day))) {
        return std::nullopt;
    }
    // The duration is a floating-point number of days, so it is rounded to the nearest instead of
    // cut off.
    return int(std::lround(DateTimeUtil::durationDays(range.begin, midnight(day))));
}

PaletteColor DateCalendarView::labelColor(DateChineseKind kind) {
    switch (kind) {
        case DateChineseKind::festival:
            return PaletteColor::c_red;
        case DateChineseKind::jieQi:
        case DateChineseKind::month:
            return PaletteColor::c_blue1;
        case DateChineseKind::day:
        case DateChineseKind::none:
            break;
    }
    return PaletteColor::c_black40;
}

void DateCalendarView::showMonth(const QDate& anyDayOfMonth) {
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    const QDate lastMonth(lastDay().year(), lastDay().month(), 1);
    const QDate firstMonth(firstDay().year(), firstDay().month(), 1);
    // Whole months are compared, so a month only partly within the limits can still be shown.
    if (first < firstMonth || first > lastMonth) {
        return;
    }
    // This may lie before the first allowed day: with limits from 15 May, showing May focuses 1
    // May. Readers therefore clamp the focused day before using it. The chosen range stays as it
    // is.
    _focusedDay->set(midnight(first));
}

void DateCalendarView::tapDay(const QDate& day) {
    // Cells outside the limits are drawn but refuse the tap here, for the mouse and the keyboard
    // alike.
    if (day < firstDay() || day > lastDay()) {
        return;
    }
    if (!_rangeMode) {
        _focusedDay->set(midnight(day));
        // Tapping the day already chosen leaves the range untouched, but rangeChanged() is still
        // emitted.
        if (!_range->begin.isValid() || _range->begin.date() != day) {
            _setSingleDay(day);
        }
        Q_EMIT rangeChanged();
        update();
        return;
    }
    // Range mode: the first tap opens a range, the second closes it in either direction.
    _focusedDay->set(midnight(day));
    // Tapping the 10th and then the 5th gives 5 to 10. A second tap on the same day matches no
    // branch: the first day stays pending and nothing is emitted.
    if (!_firstSelectedDay) {
        _firstSelectedDay = day;
        _onRangeSelected(day, std::nullopt);
    } else if (day > *_firstSelectedDay) {
        // Copied before the reset, which empties the optional it is read from.
        const QDate first = *_firstSelectedDay;
        _firstSelectedDay.reset();
        _onRangeSelected(first, day);
    } else if (day < *_firstSelectedDay) {
        const QDate first = *_firstSelectedDay;
        _firstSelectedDay.reset();
        _onRangeSelected(day, first);
    }
    update();
}

void DateCalendarView::_onRangeSelected(const QDate& start, const std::optional<QDate>& end) {
    if (!end) {
        // A first tap on the range's own start day keeps the range as it is.
        if (!_range->begin.isValid() || _range->begin.date() != start) {
            _setSingleDay(start);
        }
    } else if (!(_range->begin.isValid() && _range->end.isValid() && _range->begin.date() == start &&
                 _range->end.date() == *end)) {
        _range->begin = midnight(start);
        _range->end = midnight(*end);
    }
    Q_EMIT rangeChanged();
}

void DateCalendarView::_setSingleDay(const QDate& day) {
    _range->setOneDay(midnight(day));
}

QCoro::Task<void> DateCalendarView::openMonthPicker() {
    if (!_monthPicker) {
        co_return;
    }
    // The picker may stay open for long, and the lines after the wait use members of this view, so
    // the wait is tied to the view's lifetime.
    const LifeToken life = _life.token();
    // Turns the chevron upwards through the observer until the flag is cleared below.
    _monthPickerOpen.set(true);
    const std::optional<QDateTime> answer =
        co_await life.guard(_monthPicker(_focusedDay->value(), DateTimeSelectRange(midnight(firstDay()),
                                                                                   midnight(lastDay()))));
    const QDateTime day = answer && answer->isValid() ? *answer : Clock::instance().now();
    // Drops a half-made range, so that the next tap starts a new one instead of closing the old.
    _firstSelectedDay.reset();
    _focusedDay->set(day);
    _range->setOneDay(day);
    _monthPickerOpen.set(false);
    Q_EMIT rangeChanged();
    update();
}

QSize DateCalendarView::sizeHint() const {
    return QSize(7 * 52, kHeaderHeight + kWeekdayHeight + kRows * kRowHeight);
}

void DateCalendarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // The arrows are tested before the title, so they win wherever a long title's area reaches
    // under them.
    if (previousRect().contains(p)) {
        // No check is needed at the limits: showMonth() ignores a month beyond them.
        showMonth(shownMonth().addMonths(-1));
        return;
    }
    if (nextRect().contains(p)) {
        showMonth(shownMonth().addMonths(1));
        return;
    }
    if (titleRect().contains(p)) {
        startGuarded(openMonthPicker(), QStringLiteral("calendar month picker"));
        return;
    }
    // Leading and trailing days of the neighbouring months count too; tapping one focuses it and
    // so turns the page to its month.
    for (int i = 0; i < kWeekdays * kRows; ++i) {
        const QDate day = gridStart().addDays(i);
        if (dayRect(day).contains(p)) {
            tapDay(day);
            return;
        }
    }
}

void DateCalendarView::_moveKeyDay(const QDate& day) {
    const QDate to = std::clamp(day, firstDay(), std::max(firstDay(), lastDay()));
    // Compared with the unclamped focused day, so a day left outside the limits by showMonth() is
    // brought back inside by the next key move.
    if (to != _focusedDay->value().date()) {
        _focusedDay->set(midnight(to));
    }
}

void DateCalendarView::_placeRing() {
    const QRect cell = dayRect(std::clamp(_focusedDay->value().date(), firstDay(), std::max(firstDay(), lastDay())));
    // The clamped day is always in the shown grid, so the cell is empty only when the widget has
    // no width to share out.
    if (cell.isEmpty()) {
        FocusRing::setShape(this, 8);
        return;
    }
    // Round the day's marker, where a chosen day's yellow lies.
    const QRectF area(cell);
    const double markerWidth = std::min(kMarkerWidth, area.width() - 4);
    const QRect box = QRectF(area.center().x() - markerWidth / 2, area.center().y() - kMarkerHeight / 2, markerWidth,
                             kMarkerHeight)
                          .toAlignedRect();
    // The margins run from the widget's edges to the marker's box, so they hold only for the
    // current width; resizeEvent() computes them anew.
    FocusRing::setShape(this, 10, QMargins(box.left(), box.top(), width() - box.right() - 1, height() - box.bottom() - 1));
}

void DateCalendarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeRing();
}

void DateCalendarView::keyPressEvent(QKeyEvent* event) {
    // Keys of the numeric keypad carry KeypadModifier, so it is masked out; any other modifier
    // leaves the key to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QDate day = std::clamp(_focusedDay->value().date(), firstDay(), std::max(firstDay(), lastDay()));
    const QDate month(day.year(), day.month(), 1);
    switch (event->key()) {
    case Qt::Key_Left:
        _moveKeyDay(day.addDays(-1));
        break;
    case Qt::Key_Right:
        _moveKeyDay(day.addDays(1));
        break;
    case Qt::Key_Up:
        _moveKeyDay(day.addDays(-kWeekdays));
        break;
    case Qt::Key_Down:
        _moveKeyDay(day.addDays(kWeekdays));
        break;
    case Qt::Key_PageUp:
        // QDate::addMonths() falls back to the month's last day where needed: 31 March goes to 28
        // or 29 February.
        _moveKeyDay(day.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        _moveKeyDay(day.addMonths(1));
        break;
    case Qt::Key_Home:
        _moveKeyDay(month);
        break;
    case Qt::Key_End:
        // The day before the next month's first is this month's last, whatever its length;
        // _moveKeyDay() then holds it within the limits.
        _moveKeyDay(month.addMonths(1).addDays(-1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapDay(day);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DateCalendarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_white));

    // Header: the month, centred, with the chevron of the month picker beside it.
    const QDate month = shownMonth();
    const DateLocale& names = DateTimeUtil::dateLocale();
    const QString title = titleText();
    const TextStyle titleStyle = KitStyle::text(TextStyleName::f_b_17_black80);
    painter.setFont(titleStyle.font());
    painter.setPen(titleStyle.color);
    painter.drawText(QRectF(0, 16, width(), 32), Qt::AlignCenter, title);
    const QColor chevron = KitStyle::color(PaletteColor::c_black60);
    drawChevron(painter, chevronRect(), _monthPickerOpen.value(), chevron);

    const QColor sideOn = KitStyle::color(PaletteColor::c_black60);
    const QColor sideOff = KitStyle::color(PaletteColor::c_black20);
    const QDate firstMonth(firstDay().year(), firstDay().month(), 1);
    const QDate lastMonth(lastDay().year(), lastDay().month(), 1);
    // The arrows pale under the same month comparison by which showMonth() refuses to move.
    drawSideChevron(painter, previousRect(), true, month > firstMonth ? sideOn : sideOff);
    drawSideChevron(painter, nextRect(), false, month < lastMonth ? sideOn : sideOff);

    // Weekday names, Monday first.
    const TextStyle weekdayStyle = KitStyle::text(TextStyleName::f_12_black40);
    painter.setFont(weekdayStyle.font());
    const double cell = width() / double(kWeekdays);
    for (int d = 0; d < kWeekdays; ++d) {
        QColor colour = weekdayStyle.color;
        painter.setPen(colour);
        painter.drawText(QRectF(d * cell, kHeaderHeight, cell, kWeekdayHeight), Qt::AlignCenter,
                         names.weekdaysShort.at(d));
    }

    for (int i = 0; i < kWeekdays * kRows; ++i) {
        _paintDay(painter, gridStart().addDays(i));
    }
}

void DateCalendarView::_paintDay(QPainter& painter, const QDate& day) const {
    const QRectF cell = dayRect(day);
    // The month number alone is enough: 42 days cannot reach the same month of another year.
    const bool inMonth = day.month() == shownMonth().month();
    const bool enabled = day >= firstDay() && day <= lastDay();
    const QDate today = Clock::instance().now().date();
    const bool dark = KitStyle::isDark();

    const QDate start = _range->begin.isValid() ? _range->begin.date() : QDate();
    // Outside range mode the end stays null, so no band is drawn and only the start is filled.
    const QDate end = _rangeMode && _range->end.isValid() ? _range->end.date() : QDate();
    const bool isStart = start.isValid() && day == start;
    const bool isEnd = _rangeMode && end.isValid() && day == end;

    const double markerWidth = std::min(kMarkerWidth, cell.width() - 4);
    const QRectF marker(cell.center().x() - markerWidth / 2, cell.center().y() - kMarkerHeight / 2, markerWidth,
                        kMarkerHeight);

    // The band of a range runs through the cells from the start's centre to the end's.
    if (_rangeMode && start.isValid() && end.isValid() && start < end && day >= start && day <= end) {
        // 40 pixels high against the marker's 46, and painted first, so the filled boxes of both
        // ends cover its half-cell starts.
        QRectF band(cell.left(), marker.top() + 3, cell.width(), marker.height() - 6);
        if (isStart) {
            band.setLeft(cell.center().x());
        }
        if (isEnd) {
            band.setRight(cell.center().x());
        }
        // At the edges of a week the band stops 2 pixels short. The start and end days are left
        // out, as this would undo their cut at the centre.
        if (day.dayOfWeek() == 1 && !isStart) {
            band.setLeft(cell.left() + 2);
        }
        if (day.dayOfWeek() == 7 && !isEnd) {
            band.setRight(cell.right() - 2);
        }
        QColor bandColour = KitStyle::color(PaletteColor::c_gd2_yellow2);
        bandColour.setAlphaF(dark ? 0.2f : 0.35f);
        painter.fillRect(band, bandColour);
    }

    const bool filled = isStart || isEnd;
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(PaletteColor::c_gd1_yellow2));
        painter.drawRoundedRect(marker, 10, 10);
    } else if (day == today) {
        painter.setPen(QPen(KitStyle::color(PaletteColor::c_gd1_yellow2), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(marker.adjusted(1, 1, -1, -1), 10, 10);
    }

    // On the yellow of a chosen day dark ink reads in both themes.
    const QColor ink = filled ? QColor(0, 0, 0, 220) : KitStyle::color(PaletteColor::c_black80);
    // Being outside the limits outweighs being in another month. The factor multiplies the alpha
    // of the number, the ordinal and the label alike.
    const double dim = !enabled ? 0.25 : (inMonth ? 1.0 : 0.4);

    TextStyle number = KitStyle::text(filled ? TextStyleName::f_b_15_black80 : TextStyleName::f_15_black80);
    number.fontSize = 16;
    QColor numberColour = ink;
    numberColour.setAlphaF(float(numberColour.alphaF() * dim));
    painter.setFont(number.font());
    painter.setPen(numberColour);
    painter.drawText(QRectF(marker.left(), marker.top() + 4, marker.width(), 22), Qt::AlignCenter,
                     QString::number(day.day()));

    // The ordinal of the day in the range, at the top right of the day's box.
    if (const std::optional<int> ordinal = _rangeMode ? ordinalOf(*_range, day) : std::nullopt) {
        TextStyle small = KitStyle::text(TextStyleName::f_10_blue1);
        QColor colour = filled ? QColor(0x24, 0x4A, 0xC8) : small.color;
        colour.setAlphaF(float(colour.alphaF() * dim));
        painter.setFont(small.font());
        painter.setPen(colour);
        // Lines the ordinal up with the marker in wide cells: in a cell of 72 the inset is 10, so
        // the text ends 3 pixels inside the 52-pixel box.
        const double inset = std::max(0.0, (cell.width() - kMarkerWidth) / 2);
        painter.drawText(QRectF(cell.left(), cell.top() + 1, cell.width() - inset - 3, 14),
                         Qt::AlignRight | Qt::AlignTop, QString::number(*ordinal));
    }

    // The Chinese-calendar label at the bottom, shrunk to fit the cell on one line.
    const DateChinese label = DateChineseUtil::get(day);
    // Returning here is possible only because the label is the last thing drawn.
    if (label.name().isEmpty()) {
        return;
    }
    TextStyle labelStyle = KitStyle::text(TextStyleName::f_10_black40);
    labelStyle.fontSize = kLabelPoints;
    QColor colour = KitStyle::color(labelColor(label.kind()));
    // Departure: a chosen day's lunar day in dark ink, not the style's grey: the dark theme's grey (white
    // at 40 %) on the chosen day's yellow cannot be read.
    if (filled && label.kind() == DateChineseKind::day) {
        colour = QColor(0, 0, 0, 140);
    }
    colour.setAlphaF(float(colour.alphaF() * dim));
    const double room = cell.width() - 4;
    QFont font = labelStyle.font();
    const double wide = QFontMetricsF(font).horizontalAdvance(label.name());
    if (wide > room && wide > 0) {
        // The size shrinks in proportion: a label 60 wide in a room of 48 goes from 10 to 8. At
        // 150 wide it would be 3.2 and is held at 4, so it can still overrun.
        labelStyle.fontSize = std::max(kSmallestLabelPoints, kLabelPoints * room / wide);
        font = labelStyle.font();
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(cell.left() + 2, marker.top() + 27, room, 14), Qt::AlignHCenter | Qt::AlignTop,
                     label.name());
}
