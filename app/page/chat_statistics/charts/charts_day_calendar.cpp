/*
 * Paints a month or a single week as a grid of day cells and turns presses on them into a
 * selection or a long-press report. The constructor fixes the list of days, and the height, cell
 * rectangles, hit test and painting are all derived from that list. Each day's texts are worked
 * out from its row and the current language, and their font sizes are fitted ahead of painting,
 * then again when the width, font or language changes. A press starts a timer; whichever comes
 * first, its timeout or the release, decides between long press and tap. Both end in the same
 * selection step, which signals only a real change.
 */
#include "app/page/chat_statistics/charts/charts_day_calendar.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/lunar/date_chinese_util.h"
#include "common/utils/runtime/clock.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Room for the day number: its circle starts 1.5 pixels down and is 21 high, so it ends at 22.5,
// just above the first mark line.
constexpr int kDayNumberHeight = 23;
// The Chinese calendar's label line, and a money line: as high as its 11-pixel text.
constexpr int kLunarHeight = 10;
constexpr int kMarkPixels = 11;

// Fractions of a pixel are dropped, and the size is kept at 1 or more because Qt rejects a pixel
// size of 0 or less.
QFont calendarFont(const QWidget* widget, double pixels, bool bold = false) {
    QFont font = widget->font();
    font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    font.setBold(bold);
    return font;
}

}  // namespace

ChartsDayCalendar::ChartsDayCalendar(QDate focused, bool weekOnly, QHash<int, ChargeOverviewResponseChartsDay> byDay,
                                     QList<ChargeKind> kinds, std::function<void(const QDate&)> onLongPress,
                                     QWidget* parent)
    : QWidget(parent),
      _focused(focused),
      _selected(focused),
      _byDay(std::move(byDay)),
      _kinds(std::move(kinds)),
      _onLongPress(std::move(onLongPress)) {
    // Whole weeks from Monday: the focused day's week, or every week of its month.
    const QDate first = weekOnly ? focused : QDate(focused.year(), focused.month(), 1);
    const QDate last = weekOnly ? focused : QDate(focused.year(), focused.month(), focused.daysInMonth());
    // Qt counts Monday as 1 and Sunday as 7, so the grid runs from the Monday on or before the
    // first day to the Sunday on or after the last. A month that starts on a Wednesday (3) begins
    // 1 - 3 = 2 days earlier; one that ends on a Friday (5) runs 7 - 5 = 2 days on. The list
    // therefore holds whole weeks, which the divisions by 7 elsewhere rely on.
    for (QDate day = first.addDays(1 - first.dayOfWeek()); day <= last.addDays(7 - last.dayOfWeek()); day = day.addDays(1)) {
        _days << day;
    }
    _press.setSingleShot(true);
    _press.setInterval(kLongPressMs);
    connect(&_press, &QTimer::timeout, this, [this] {
        // A press that began outside the day cells also runs the timer, but has no day to report.
        // The flag is set before the call so that the release that follows does not count as a tap
        // too.
        if (_pressed) {
            _longPressed = true;
            longPressDay(*_pressed);
        }
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height comes from the number of weeks, so the days must be listed first.
    setFixedHeight(sizeHint().height());
    _fitMarks();
}

void ChartsDayCalendar::_fitMarks() {
    // The texts measured here must be the ones painting draws, so both take them from marksOf. The
    // width leaves 2 pixels free on each side of the cell, as painting does.
    for (const QDate& day : std::as_const(_days)) {
        const ChartsDayMarks marks = marksOf(day);
        const double width = dayRect(day).width() - 4;
        DayFit& fit = _fits[day];
        fit.lunar.fit(calendarFont(this, 8), marks.lunar, width);
        fit.expense.fit(calendarFont(this, kMarkPixels), marks.expense, width);
        fit.income.fit(calendarFont(this, kMarkPixels), marks.income, width);
    }
    update();
}

void ChartsDayCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fitMarks();
}

void ChartsDayCalendar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A language change matters beyond the wording: the Chinese-calendar label exists only in
    // Chinese, so its fit must be made when the language turns to it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        _fitMarks();
    }
}

QString ChartsDayCalendar::markMoney(const std::optional<Money>& value, ChargeKind kind) {
    // A missing, zero or negative amount gives an empty text, so a sign is only ever put before a
    // positive number.
    if (!value || !(*value > Money())) {
        return {};
    }
    const QString sign = kind == ChargeKind::income ? QStringLiteral("+") : kind == ChargeKind::expense ? QStringLiteral("-") : QString();
    return sign + formatNumber(value->toDouble(), 0, 1);
}

QSize ChartsDayCalendar::sizeHint() const {
    // Five weeks give 24 + 5 * 60 = 324 pixels.
    return {360, kWeekdayHeight + static_cast<int>(_days.size() / 7) * kRowHeight};
}

QRect ChartsDayCalendar::dayRect(const QDate& day) const {
    // The place in the list gives the cell: day 9 (from 0) is in column 2 of row 1, with its top
    // at 24 + 60 = 84. A day off the grid gets an empty rectangle, which no point can hit.
    const int at = static_cast<int>(_days.indexOf(day));
    if (at < 0) {
        return {};
    }
    // Both edges are rounded from the full width, so neighbouring cells meet without gaps and the
    // last one ends at the widget's edge. At 360 wide, column 1 spans 51 to 102 and column 2 spans
    // 102 to 154, one pixel more.
    const int left = width() * (at % 7) / 7;
    const int right = width() * (at % 7 + 1) / 7;
    return {left, kWeekdayHeight + at / 7 * kRowHeight, right - left, kRowHeight};
}

ChartsDayMarks ChartsDayCalendar::marksOf(const QDate& day) const {
    const AppThemeExtension& ext = getAppThemeExt(this);
    ChartsDayMarks marks;
    if (LocaleMessages::isCurrentZh()) {
        const DateChinese label = DateChineseUtil::get(day);
        marks.lunar = label.name();
        marks.lunarColour = label.kind() == DateChineseKind::festival                                       ? ext.red
                            : label.kind() == DateChineseKind::month || label.kind() == DateChineseKind::jieQi ? ext.blueStandard
                                                                                                               : ext.black06;
    }
    // The key is the date as one number, 5 March 2024 being 20240305. A day without a row keeps
    // both line flags false and shows just its number and label.
    const auto row = _byDay.constFind(DateTimeHelper::intDate(day));
    if (row != _byDay.constEnd()) {
        if (_kinds.contains(ChargeKind::expense)) {
            marks.expenseLine = true;
            marks.expense = markMoney(row->outTotalMoney(), ChargeKind::expense);
        }
        // Every day with a row keeps its income line, empty when income is not shown.
        marks.incomeLine = true;
        marks.income = _kinds.contains(ChargeKind::income) ? markMoney(row->inTotalMoney(), ChargeKind::income) : QString();
    }
    return marks;
}

void ChartsDayCalendar::tapDay(const QDate& day) {
    // Days off the grid and the day already selected are ignored, so listeners hear of each change
    // once.
    if (_days.contains(day) && day != _selected) {
        _selected = day;
        update();
        Q_EMIT selectedChanged(day);
    }
}

void ChartsDayCalendar::longPressDay(const QDate& day) {
    // Selecting comes first, so whoever listens to selectedChanged already knows the day when the
    // callback runs. The callback runs even if the day was selected before.
    tapDay(day);
    if (_onLongPress) {
        _onLongPress(day);
    }
}

std::optional<QDate> ChartsDayCalendar::_dayAt(const QPoint& point) const {
    for (const QDate& day : _days) {
        if (dayRect(day).contains(point)) {
            return day;
        }
    }
    return std::nullopt;
}

void ChartsDayCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The day under the press is kept, and the long press reports that day even if the pointer has
    // since moved to another.
    _pressed = _dayAt(event->position().toPoint());
    _longPressed = false;
    _press.start();
}

void ChartsDayCalendar::mouseReleaseEvent(QMouseEvent* event) {
    _press.stop();
    const std::optional<QDate> day = _dayAt(event->position().toPoint());
    // A tap counts only when press and release fall on the same day and the long press has not
    // already dealt with it.
    if (event->button() == Qt::LeftButton && day && day == _pressed && !_longPressed) {
        tapDay(*day);
    }
    _pressed.reset();
}

void ChartsDayCalendar::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool zh = LocaleMessages::isCurrentZh();
    const QLocale locale(zh ? QLocale::Chinese : QLocale::English);
    painter.setFont(calendarFont(this, 12));
    painter.setPen(ext.gray99);
    for (int d = 0; d < 7; ++d) {
        // The same edge rounding as in dayRect keeps each weekday name exactly above its column.
        const QRect cell(width() * d / 7, 0, width() * (d + 1) / 7 - width() * d / 7, kWeekdayHeight);
        painter.drawText(cell, Qt::AlignCenter, locale.dayName(d + 1, QLocale::ShortFormat));
    }
    // A hairline between the weeks: a day's last figure reads with its day, not with the number of
    // the day below it.
    const int weeks = static_cast<int>(_days.size() / 7);
    painter.setPen(QPen(ext.isDark ? QColor(255, 255, 255, 0x1F) : QColor(0, 0, 0, 0x14), 1));
    for (int week = 1; week < weeks; ++week) {
        // The half pixel puts the 1-pixel line on a single pixel row; on a whole coordinate,
        // antialiasing would smear it over two.
        const double y = kWeekdayHeight + week * kRowHeight + 0.5;
        painter.drawLine(QPointF(4, y), QPointF(width() - 4, y));
    }
    const QDate today = Clock::instance().now().date();
    for (const QDate& day : std::as_const(_days)) {
        const QRect cell = dayRect(day);
        const bool inMonth = day.month() == _focused.month();
        // The day number in its own top 23 pixels; the selected day on a filled circle, today ringed.
        const QRectF number(cell.center().x() - 10.5, cell.top() + 1.5, 21, 21);
        // Selection is tested first, so today shows the filled circle and no ring while it is
        // selected.
        if (day == _selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ext.green);
            painter.drawEllipse(number);
        } else if (day == today) {
            painter.setPen(QPen(ext.green, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(number);
        }
        painter.setFont(calendarFont(this, 13, day == _selected));
        // Days that fill up the first and last week from a neighbouring month are grey, unless
        // selected.
        painter.setPen(day == _selected ? QColor(Qt::white) : inMonth ? ext.black06 : ext.gray99);
        painter.drawText(number, Qt::AlignCenter, QString::number(day.day()));

        const ChartsDayMarks marks = marksOf(day);
        const DayFit& fit = _fits[day];
        const double width = cell.width() - 4;
        // The marks are stacked from here down: 23 for the number, 10 for the label and 11 for
        // each money line come to 55 of the row's 60 pixels.
        double y = cell.top() + kDayNumberHeight;
        // The marks stay inside their day: nothing they draw reaches the next week's row.
        painter.save();
        painter.setClipRect(cell);
        if (zh) {
            painter.setFont(fit.lunar.font());
            painter.setPen(marks.lunarColour);
            painter.drawText(QRectF(cell.left() + 2, y, width, kLunarHeight), Qt::AlignCenter, marks.lunar);
            y += kLunarHeight;
        }
        // Each call moves y down by one line even for an empty text, so an expense line with
        // nothing to show still holds its place above the income line.
        const auto line = [&](const QString& text, const QFont& font, const QColor& colour) {
            painter.setFont(font);
            painter.setPen(colour);
            // A line as high as its text's size: the glyphs' ink centred on it, whatever room the
            // font keeps above and below them.
            const QRectF box(cell.left() + 2, y, width, kMarkPixels);
            const QFontMetricsF metrics(font);
            const QRectF ink = metrics.tightBoundingRect(text);
            // Ink bounds are relative to the baseline, with negative values above it. Ink from -8
            // to 0 has its middle at -4, so the baseline goes 4 pixels below the box's centre.
            const double baseline = box.center().y() - (ink.top() + ink.bottom()) / 2;
            painter.drawText(QPointF(box.center().x() - metrics.horizontalAdvance(text) / 2, baseline), text);
            y += kMarkPixels;
        };
        if (marks.expenseLine) {
            line(marks.expense, fit.expense.font(), ext.expenseGreen);
        }
        if (marks.incomeLine) {
            line(marks.income, fit.income.font(), ext.incomeYellow);
        }
        painter.restore();
    }
}
