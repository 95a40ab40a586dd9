#pragma once

#include "common/utils/datetime/date_time_select_range.h"
#include "common/utils/lunar/date_chinese.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/theme/color_palette_base.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The calendar tab of the date dialog: one month, weeks from Monday, always six rows of 52 pixels,
// each day with its Chinese-calendar label below the number and, inside a chosen range of several
// days, the day's ordinal in the range. A tap chooses a day or, in range mode, the start and then the
// end; the month title opens a month picker. Edits the dialog's range and focused day in place.
class DateCalendarView : public QWidget {
    Q_OBJECT
public:
    // Asks for a month: the first day of the chosen month, or nothing when the user closed it.
    using MonthPicker =
        std::function<QCoro::Task<std::optional<QDateTime>>(QDateTime focused, DateTimeSelectRange limits)>;

    static constexpr int kRowHeight = 52;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kWeekdayHeight = 28;
    static constexpr int kChevronSize = 16;
    // Between the month's title and its chevron.
    static constexpr int kChevronGap = 4;

    // `range` and `focusedDay` belong to the caller and must outlive the view.
    DateCalendarView(DateTimeSelectRange* range, DateTimeSelectRange limits, bool rangeMode, Rx<QDateTime>* focusedDay,
                     MonthPicker monthPicker = {}, QWidget* parent = nullptr);

    // The first and last day that can be shown and chosen.
    QDate firstDay() const;
    QDate lastDay() const;
    // The month on show (its first day).
    QDate shownMonth() const;
    // The first day of the grid: the Monday on or before the month's first day.
    QDate gridStart() const;
    QRect dayRect(const QDate& day) const;
    // The month shown, as its header reads ("2024年5月", "May 2024").
    QString titleText() const;
    QRect titleRect() const;
    QRect chevronRect() const;
    QRect previousRect() const;
    QRect nextRect() const;
    bool isMonthPickerOpen() const { return _monthPickerOpen.value(); }

    // The ordinal a day shows: its place in a range of more than one day, counted from 1 on the
    // start's date; nothing outside such a range.
    static std::optional<int> ordinalOf(const DateTimeSelectRange& range, const QDate& day);
    // The colour of a Chinese-calendar label: festivals red, solar terms and lunar months blue, the
    // rest grey.
    static PaletteColor labelColor(DateChineseKind kind);

    // What a tap does (also the mouse's path).
    void tapDay(const QDate& day);
    QCoro::Task<void> openMonthPicker();
    void showMonth(const QDate& anyDayOfMonth);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The range or the focused day changed through the calendar.
    void rangeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double _titleHalfWidth() const;
    void _onRangeSelected(const QDate& start, const std::optional<QDate>& end);
    void _setSingleDay(const QDate& day);
    void _paintDay(QPainter& painter, const QDate& day) const;
    // The focused day, within the days that can be chosen.
    void _moveKeyDay(const QDate& day);
    // The ring lies round the focused day's cell.
    void _placeRing();

    DateTimeSelectRange* _range;
    DateTimeSelectRange _limits;
    bool _rangeMode;
    Rx<QDateTime>* _focusedDay;
    MonthPicker _monthPicker;
    Rx<bool> _monthPickerOpen{false};
    // The first tap of a range waiting for its second.
    std::optional<QDate> _firstSelectedDay;
    Lifetime _life;
};
