/*
 * Lays out, paints and hit-tests a wrapping row of time presets. Chip positions are not stored:
 * _layout works them out from the labels, the font and a given width, and painting, taps and the
 * height query go through it, so they agree. A tap changes nothing here and only hands the range
 * to the callback. The highlight comes back through the caller's reactive value, whose change
 * triggers a repaint.
 */
#include "common/ui/date_range/time_ranges_row.h"

#include "common/ui/style/kit_style.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace {

TimeRangeItem presetOf(const QString& label, const QString& begin, const QString& end) {
    // An unreadable begin counts as midnight, an unreadable end as the end of the day.
    const Duration from = DateTimeUtil::parseDuration(begin).value_or(Duration(0));
    // Should the parser turn down "24:00", this fallback still ends the evening preset at 24
    // hours.
    const Duration to = DateTimeUtil::parseDuration(end).value_or(std::chrono::hours(24));
    return TimeRangeItem{label, DurationRange(from, to)};
}

}  // namespace

// Each preset begins where the one before it ends, so together they cover 0 to 24 without a gap.
// The labels become plain strings here, so a list already handed out keeps its wording.
QList<TimeRangeItem> makeTimeRangeList() {
    return {
        presetOf(KitText::timeRangeNight.text(), QStringLiteral("0:00"), QStringLiteral("8:00")),
        presetOf(KitText::timeRangeMorning.text(), QStringLiteral("8:00"), QStringLiteral("12:00")),
        presetOf(KitText::timeRangeNoon.text(), QStringLiteral("12:00"), QStringLiteral("14:00")),
        presetOf(KitText::timeRangeAfternoon.text(), QStringLiteral("14:00"), QStringLiteral("18:00")),
        presetOf(KitText::timeRangeEvening.text(), QStringLiteral("18:00"), QStringLiteral("24:00")),
    };
}

// `selected` must not be null, since isHighlighted dereferences it unchecked; an empty `onTap` is
// allowed.
TimeRangesRow::TimeRangesRow(QList<TimeRangeItem> items, Rx<std::optional<DurationRange>>* selected,
                             std::function<void(const DurationRange&)> onTap, QWidget* parent)
    : QWidget(parent), _items(std::move(items)), _selected(selected), _onTap(std::move(onTap)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and wrapped lines would get no
    // room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    observeReactive(this, {_selected}, [this] { update(); });
    AppTheme::listen(this, [this] { update(); });
}

QList<QRect> TimeRangesRow::_layout(int width) const {
    const QFont font = KitStyle::text(TextStyleName::f_14_black60).font();
    const QFontMetrics metrics(font);
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    for (const TimeRangeItem& item : _items) {
        const int chipWidth = metrics.horizontalAdvance(item.label) + 2 * kChipPadding;
        // The x > 0 test keeps a chip wider than the row on its own line instead of leaving a
        // blank one above. With 64-pixel chips and a width of 200, chips start at 0 and 72; the
        // third would end at 208, so it moves to x 0, y 36.
        if (x > 0 && x + chipWidth > width) {
            x = 0;
            y += kChipHeight + kChipGap;
        }
        rects << QRect(x, y, chipWidth, kChipHeight);
        x += chipWidth + kChipGap;
    }
    return rects;
}

QRect TimeRangesRow::chipRect(int index) const {
    // An index out of range gives a null rectangle.
    return _layout(width()).value(index);
}

bool TimeRangesRow::isHighlighted(int index) const {
    const std::optional<DurationRange>& selected = _selected->value();
    return selected && index >= 0 && index < _items.size() && *selected == _items.at(index).range;
}

int TimeRangesRow::heightForWidth(int width) const {
    const QList<QRect> rects = _layout(width);
    // QRect::bottom() is one less than top plus height: two lines end at 63, giving 64.
    return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

QSize TimeRangesRow::sizeHint() const {
    // The width is practically unlimited, so the preferred size is that of a single unwrapped
    // line.
    const QList<QRect> rects = _layout(QWIDGETSIZE_MAX);
    return QSize(rects.isEmpty() ? 0 : rects.last().right() + 1, kChipHeight);
}

void TimeRangesRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TextStyle style = KitStyle::text(TextStyleName::f_14_black60);
    painter.setFont(style.font());
    const QList<QRect> rects = _layout(width());
    for (int i = 0; i < rects.size(); ++i) {
        const bool on = isHighlighted(i);
        QPainterPath path;
        path.addRoundedRect(QRectF(rects.at(i)), kChipRadius, kChipRadius);
        painter.fillPath(path, KitStyle::color(on ? PaletteColor::c_gd1_yellow2 : PaletteColor::c_grayF0));
        painter.setPen(style.color);
        painter.drawText(rects.at(i), Qt::AlignCenter, _items.at(i).label);
    }
}

void TimeRangesRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QList<QRect> rects = _layout(width());
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(event->position().toPoint())) {
            if (_onTap) {
                _onTap(_items.at(i).range);
            }
            return;
        }
    }
}
