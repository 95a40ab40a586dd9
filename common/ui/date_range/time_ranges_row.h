#pragma once

#include "common/utils/datetime/duration_range.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// A named part of the day, offered as a preset under the time wheels.
struct TimeRangeItem {
    QString label;
    DurationRange range;
};

// The presets, in order: 凌晨 0-8, 上午 8-12, 中午 12-14, 下午 14-18, 晚上 18-24 (a new list each call).
QList<TimeRangeItem> makeTimeRangeList();

// The row of preset chips, wrapping onto further lines. The chip whose begin and end equal the
// selected range is yellow; a tap hands the chip's range to the callback.
class TimeRangesRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipHeight = 28;
    static constexpr int kChipPadding = 18;
    static constexpr int kChipGap = 8;
    static constexpr int kChipRadius = 6;

    // `selected` belongs to the caller and must outlive the row.
    TimeRangesRow(QList<TimeRangeItem> items, Rx<std::optional<DurationRange>>* selected,
                  std::function<void(const DurationRange&)> onTap, QWidget* parent = nullptr);

    const QList<TimeRangeItem>& items() const { return _items; }
    QRect chipRect(int index) const;
    bool isHighlighted(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<QRect> _layout(int width) const;

    QList<TimeRangeItem> _items;
    Rx<std::optional<DurationRange>>* _selected;
    std::function<void(const DurationRange&)> _onTap;
};
