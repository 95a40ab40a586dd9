/*
 * Paints grouped bars on a plain widget and shows a box of figures for the group under the
 * pointer. The constructor keeps the input and derives the axis from it once; painting and hit
 * testing then share one plot rectangle, so what is drawn and what the pointer finds agree.
 * Pointer events only change the touched group's index and ask for a repaint. A change from an
 * earlier input stores the old values by label and series name, and painting blends them with the
 * new ones.
 */
#include "app/page/chat_statistics/charts/data_bar_chart_view.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/utils/currency/format_money.h"
#include "app/page/chat_statistics/charts/chart_change.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/locale/locale_texts.h"
#include "common/ui/tablet/padding_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBarMarginX = 8;
constexpr double kBarMarginY = 12;
constexpr double kMaxGroupSlot = 50;

QFont barChartFont(const QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

namespace {
// The separator character keeps the two parts apart: without it label "ab" with series "c" and
// label "a" with series "bc" would share one key.
QString barKey(const QString& label, const QString& series) {
    return label + QChar(0x1f) + series;
}
}  // namespace

// Start values are stored by name, not position, so a group that moved along the axis still grows
// from its own old height. A missing old value counts as 0, the height it was drawn at; where two
// groups share a label, the later one's value stays.
void DataBarChartView::animateFrom(const DataBarChartInput& before) {
    _from.clear();
    for (const auto& [label, values] : before.groups) {
        for (int s = 0; s < before.seriesCount && s < int(values.size()); ++s) {
            _from.insert(barKey(label, before.seriesNames.value(s)), values[std::size_t(s)].value_or(0));
        }
    }
    runChartChange(this, _changeMove, kChangeMs, [this](double progress) {
        _change = progress;
        update();
    });
}

// Blends linearly: from 40 to 100 at a quarter of the change gives 40 + 60 * 0.25 = 55. A bar
// without a stored start rises from 0, and an unknown group or a finished change gives the value
// itself.
double DataBarChartView::drawnValue(int group, int series, double value) const {
    if (_change >= 1 || group < 0 || std::size_t(group) >= _input.groups.size()) {
        return value;
    }
    const double from = _from.value(barKey(_input.groups[std::size_t(group)].first, _input.seriesNames.value(series)), 0);
    return from + (value - from) * _change;
}

// The axis is prepared from the member, as the parameter has been moved from by then; this needs
// _input declared before _axis in the class.
DataBarChartView::DataBarChartView(DataBarChartInput input, QWidget* parent)
    : QWidget(parent), _input(std::move(input)), _axis(prepareAxis(_input)) {
    // Without tracking, move events arrive only while a button is held, and hovering would show no
    // tips.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kMaxHeight);
}

// The negated test sends NaN to 1 as well, so the step is never zero or undefined.
double DataBarChartView::roundYScale(double x) {
    if (!(x > 1)) {
        return 1;
    }
    double v = 1;
    while (x >= 10) {
        x /= 10;
        v *= 10;
    }
    // The strict comparisons leave exact steps alone: 200 becomes 2 with v = 100 and stays 200,
    // while 230 becomes 2.3 and goes up to 500.
    return x > 5 ? 10 * v : x > 2 ? 5 * v : x > 1 ? 2 * v : v;
}

// Five groups of two series in a width of 600 would get (600 - 100) / 5 = 100 each, are held to
// 50, and leave 25 per series.
double DataBarChartView::slotWidth(double offered, double screen, int groups, int seriesCount) {
    const double width = std::min(offered, screen);
    // A narrow view or many groups would give no room at all; a bar stays at least a pixel wide.
    double slot = groups > 0 ? (width - 100) / groups : kMaxGroupSlot;
    slot = std::clamp(slot, 1.0, kMaxGroupSlot);
    return std::max(1.0, slot / std::max(1, seriesCount));
}

bool DataBarChartView::showsBottomTitle(int i, int n) {
    if (i < 0 || i >= n) {
        return false;
    }
    if (i == 0 || i == n - 1) {
        return true;
    }
    // With n = 11 the step is 3: labels 0, 3, 6 and 10 show, while 9 lies past n - 3 = 8 and is
    // dropped so that it does not crowd the last one.
    const int step = n / 3;
    // Fewer than three groups have no step: only their ends are labelled.
    return step > 0 && i % step == 0 && i <= n - 3;
}

// Both ends start at 0, which keeps the zero line on the axis even when the values share one sign.
// Missing values do not count.
DataBarChartAxis DataBarChartView::prepareAxis(const DataBarChartInput& input) {
    DataBarChartAxis axis;
    for (const auto& [label, values] : input.groups) {
        axis.xLabels << label;
        for (const auto& value : values) {
            if (value) {
                axis.maxY = std::max(axis.maxY, *value);
                axis.minY = std::min(axis.minY, *value);
            }
        }
    }
    // Aims at ten steps or fewer on the larger side of zero: values from -50 to 230 give 23,
    // rounded up to 50. Since the result is at least 1, the line loop in paintEvent moves forward
    // even when the values are all zero.
    axis.interval = roundYScale(std::max(axis.maxY, -axis.minY) / 10);
    return axis;
}

// Each group gets one rod per series, with height 0 for a missing value, so a series keeps its
// place within the group. A slot of 25 gives rods of 15 with gaps of 7.5; a series without a
// colour is gray.
std::vector<DataBarGroup> DataBarChartView::makeGroups(const DataBarChartInput& input, double slot) {
    std::vector<DataBarGroup> groups;
    groups.reserve(input.groups.size());
    int x = 0;
    for (const auto& [label, values] : input.groups) {
        DataBarGroup group;
        group.x = x++;
        group.space = 0.3 * slot;
        for (int s = 0; s < input.seriesCount; ++s) {
            const std::size_t at = static_cast<std::size_t>(s);
            const std::optional<QColor> colour = input.colors.value(s);
            group.rods.push_back({at < values.size() ? values[at].value_or(0) : 0, colour.value_or(QColor(Qt::gray)),
                                  0.6 * slot});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

QString DataBarChartView::groupTips(const DataBarChartInput& input, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= input.groups.size()) {
        return {};
    }
    const auto& [label, values] = input.groups[static_cast<std::size_t>(index)];
    QString tips = input.xTitle + QStringLiteral(": ") + label;
    for (int s = 0; s < input.seriesCount; ++s) {
        const std::size_t at = static_cast<std::size_t>(s);
        const std::optional<double> value = at < values.size() ? values[at] : std::nullopt;
        // A missing value stays distinct from zero here, although both draw as a flat bar.
        const std::optional<Money> money = value ? Money::fromDouble(*value) : std::nullopt;
        tips += QStringLiteral("\r\n") + input.seriesNames.value(s) + QStringLiteral(": ") +
                (money ? formatMoney(*money) : QStringLiteral("-"));
    }
    return tips;
}

QRectF DataBarChartView::plotRect() const {
    return QRectF(kBarMarginX + kLeftReserved, kBarMarginY, width() - 2 * kBarMarginX - kLeftReserved,
                  height() - 2 * kBarMarginY - kBottomReserved);
}

// Widget y grows downwards, so the value is measured up from the bottom edge: on an axis from 0 to
// 200, 50 sits a quarter of the height above it.
double DataBarChartView::_valueY(double value, const QRectF& plot) const {
    double low = _axis.minY;
    double high = _axis.maxY;
    if (high - low <= 0) {
        high = low + _axis.interval;  // all zero: the axis still has a height
    }
    return plot.bottom() - (value - low) / (high - low) * plot.height();
}

double DataBarChartView::_groupCentre(int index, const QRectF& plot) const {
    const double n = std::max<double>(1, static_cast<double>(_input.groups.size()));
    return plot.left() + (index + 0.5) * plot.width() / n;
}

// The inverse of _groupCentre, with the label strip below the plot counted in. The clamp matters
// at the right edge, which belongs to the rectangle but would divide to n.
int DataBarChartView::groupAt(const QPoint& point) const {
    const QRectF plot = plotRect();
    if (_input.groups.empty() || !plot.adjusted(0, 0, 0, kBottomReserved).contains(point)) {
        return -1;
    }
    const int n = static_cast<int>(_input.groups.size());
    return std::clamp(static_cast<int>((point.x() - plot.left()) * n / plot.width()), 0, n - 1);
}

void DataBarChartView::touchGroup(int index) {
    if (index != _touched) {
        _touched = index;
        update();
    }
}

QSize DataBarChartView::sizeHint() const {
    return {360, kMaxHeight};
}

void DataBarChartView::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();

    // Horizontal lines and their values at every interval.
    painter.setFont(barChartFont(this, 12));
    // Starts at the first multiple of the interval inside the axis, so zero falls on a line: -120
    // with steps of 50 starts at -100.
    const double first = std::ceil(_axis.minY / _axis.interval) * _axis.interval;
    const double top = std::max(_axis.maxY, _axis.minY + (_axis.maxY > _axis.minY ? 0 : _axis.interval));
    QColor grid = ext.gray99;
    grid.setAlphaF(0.3);
    // The small allowance keeps the top line when repeated addition lands just above it.
    for (double y = first; y <= top + 1e-9; y += _axis.interval) {
        const double at = _valueY(y, plot);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
        painter.setPen(ext.gray4C);
        painter.drawText(QRectF(kBarMarginX, at - 10, kLeftReserved - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                         formatNumber(y, 0, 2));
    }

    // The bars of each group, side by side around the group's centre.
    const double slot = slotWidth(width(), screenSizeOf(this).width(), static_cast<int>(_input.groups.size()),
                                  _input.seriesCount);
    const std::vector<DataBarGroup> groups = makeGroups(_input, slot);
    const double zero = _valueY(0, plot);
    for (const DataBarGroup& group : groups) {
        // The size is unsigned, so size() - 1 below would wrap to a huge number for an empty
        // group.
        if (group.rods.empty()) {
            continue;
        }
        double total = group.space * static_cast<double>(group.rods.size() - 1);
        for (const DataBarRod& rod : group.rods) {
            total += rod.width;
        }
        double left = _groupCentre(group.x, plot) - total / 2;
        int series = 0;
        for (const DataBarRod& rod : group.rods) {
            // Rods are stored in series order, so the counter gives drawnValue the matching
            // series. The bar spans from this point to the zero line in either direction, which
            // lets negative values hang below it.
            const double y = _valueY(drawnValue(group.x, series++, rod.value), plot);
            QRectF bar(left, std::min(y, zero), rod.width, std::abs(zero - y));
            if (group.x == _touched) {
                painter.fillRect(bar.adjusted(-1, -1, 1, 0), rod.colour.darker(115));
            } else {
                painter.fillRect(bar, rod.colour);
            }
            left += rod.width + group.space;
        }
    }

    // Labels below: the first, the last and every third between.
    painter.setFont(barChartFont(this, 10));
    painter.setPen(ext.gray4C);
    const int n = static_cast<int>(_input.groups.size());
    const QFontMetricsF labels(painter.font());
    for (int i = 0; i < n; ++i) {
        if (!showsBottomTitle(i, n)) {
            continue;
        }
        const QString& text = _axis.xLabels[i];
        const double w = labels.horizontalAdvance(text) + 2;
        double x = _groupCentre(i, plot) - w / 2;
        // Labels at the ends are pushed inside the widget. The inner maximum keeps the upper bound
        // from falling below the lower one, which std::clamp does not allow.
        x = std::clamp(x, 0.0, std::max(0.0, width() - w));
        painter.drawText(QRectF(x, plot.bottom() + 16 - labels.ascent(), w, labels.height()), Qt::AlignCenter, text);
    }

    // The touched group's tips.
    if (_touched >= 0 && _touched < n) {
        QFont tipFont = barChartFont(this, 13);
        painter.setFont(tipFont);
        const QString tips = groupTips(_input, _touched);
        const QStringList lines = tips.split(QStringLiteral("\r\n"));
        const QFontMetricsF metrics(tipFont);
        double textWidth = 0;
        for (const QString& line : lines) {
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        }
        // Room for the text plus 16 at each side and 8 above and below, matching the offsets used
        // when the lines are drawn.
        const QSizeF box(textWidth + 32, metrics.lineSpacing() * static_cast<double>(lines.size()) + 16);
        double x = _groupCentre(_touched, plot) - box.width() / 2;
        x = std::clamp(x, 0.0, std::max(0.0, width() - box.width()));
        const QRectF tip(QPointF(x, plot.top()), box);
        QPainterPath path;
        path.addRoundedRect(tip, 4, 4);
        QColor back = ext.isDark ? QColor(0xFF3A3A3A) : QColor(0xFF5F6368);
        back.setAlphaF(0.92);
        painter.fillPath(path, back);
        painter.setPen(Qt::white);
        double y = tip.top() + 8;
        for (const QString& line : lines) {
            painter.drawText(QRectF(tip.left() + 16, y, textWidth + 1, metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += metrics.lineSpacing();
        }
    }
}

void DataBarChartView::mouseMoveEvent(QMouseEvent* event) {
    touchGroup(groupAt(event->position().toPoint()));
}

void DataBarChartView::mousePressEvent(QMouseEvent* event) {
    touchGroup(groupAt(event->position().toPoint()));
}

void DataBarChartView::leaveEvent(QEvent*) {
    touchGroup(-1);
}

// The chart is created without a parent, so the caller has to place it in a layout or give it one.
QWidget* buildDataBarChart(DataBarChartInput input) {
    if (input.groups.empty()) {
        return EmptyView::emptySmall();
    }
    return new DataBarChartView(std::move(input));
}
