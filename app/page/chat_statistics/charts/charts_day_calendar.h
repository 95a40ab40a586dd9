#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "common/ui/style/fitted_text.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// What a calendar day shows under its number: the Chinese-calendar label (Chinese only) and the
// day's expense and income lines.
struct ChartsDayMarks {
    QString lunar;
    QColor lunarColour;
    // A day with a row has the lines; a line's text is empty for nothing to show.
    bool expenseLine = false;
    bool incomeLine = false;
    QString expense;
    QString income;
};

// The time section's calendar: the month of the focused day (or only its week), weeks from Monday,
// rows 60 high, each day with its totals. It does not page: the section's range decides what it
// shows. A tap selects a day; a long press selects it and reports it.
class ChartsDayCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kWeekdayHeight = 24;
    static constexpr int kLongPressMs = 500;

    // `byDay`: the rows by yyyymmdd; `kinds`: the kinds whose lines show.
    ChartsDayCalendar(QDate focused, bool weekOnly, QHash<int, ChargeOverviewResponseChartsDay> byDay,
                      QList<ChargeKind> kinds, std::function<void(const QDate&)> onLongPress, QWidget* parent = nullptr);

    // "+1,234" for income, "-56" for expense when the amount is above 0 (compact from 10,000 up);
    // empty otherwise.
    static QString markMoney(const std::optional<Money>& value, ChargeKind kind);

    // The days on show, in grid order (whole weeks).
    const QList<QDate>& days() const { return _days; }
    QRect dayRect(const QDate& day) const;
    const QDate& selectedDay() const { return _selected; }
    ChartsDayMarks marksOf(const QDate& day) const;

    void tapDay(const QDate& day);
    void longPressDay(const QDate& day);

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectedChanged(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A day's texts at the sizes they fit its cell: the label from 8 px, the money lines from 11 px.
    struct DayFit {
        FittedText lunar{4};
        FittedText expense{6};
        FittedText income{6};
    };

    std::optional<QDate> _dayAt(const QPoint& point) const;
    // Fits every day's texts to its cell again (after a resize, a font or language change).
    void _fitMarks();

    QHash<QDate, DayFit> _fits;

    QDate _focused;
    QDate _selected;
    QList<QDate> _days;
    QHash<int, ChargeOverviewResponseChartsDay> _byDay;
    QList<ChargeKind> _kinds;
    std::function<void(const QDate&)> _onLongPress;
    QTimer _press;
    std::optional<QDate> _pressed;
    bool _longPressed = false;
};
