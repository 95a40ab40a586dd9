/*
 * Turns the statistics' list of daily counts into points and paints them as a line chart.
 * getUserNewCounts reads the JSON leniently, and the widget keeps the resulting list unchanged. On
 * each paint the helpers in UserCounts give the axis top, the positions of the labels and their
 * texts, and the widget scales them to its current size.
 */
#include "app/page/contact/user_counts_widget.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/convert/value_convert.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeftAxis = 30;
constexpr int kBottomAxis = 22;
constexpr int kLabelFontSize = 14;

// Accepts a number or a numeric text. A text that cannot be parsed, and other types such as null
// or a boolean, count as 0.
double countOf(const nlohmann::ordered_json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return toDouble(QVariant(QString::fromStdString(value.get<std::string>()))).value_or(0.0);
    }
    return 0.0;
}

}  // namespace

// No value means there is no such list; an empty result means the list held no usable entry.
std::optional<QList<UserCountPoint>> UserCounts::getUserNewCounts(const nlohmann::ordered_json& stats) {
    if (!stats.is_object()) {
        return std::nullopt;
    }
    const auto list = stats.find("userNewCounts");
    if (list == stats.end() || !list->is_array()) {
        return std::nullopt;
    }
    QList<UserCountPoint> points;
    for (const auto& element : *list) {
        // A skipped entry leaves no gap, so a point's index can be lower than its place in the
        // JSON list.
        if (!element.is_object()) {
            continue;
        }
        UserCountPoint point;
        const auto date = element.find("strDate");
        if (date != element.end() && !date->is_null()) {
            // A string is taken without the quotes dump() would add; a number such as 315 becomes
            // "315".
            point.key = date->is_string() ? QString::fromStdString(date->get<std::string>())
                                          : QString::fromStdString(date->dump());
        } else {
            point.key = QString::number(points.size() - 1);
        }
        const auto count = element.find("intValue");
        // A day without a count stays in the list as 0 and so keeps its place on the axis.
        point.count = count != element.end() ? countOf(*count) : 0.0;
        points.append(point);
    }
    return points;
}

// At most 12 significant digits and no trailing zeros: 40 gives "40" and 2.5 gives "2.5". From
// 10^12 on the text has an exponent.
QString UserCounts::countText(double count) {
    return QString::number(count, 'g', 12);
}

double UserCounts::axisTop(const QList<UserCountPoint>& points) {
    if (points.size() < 2) {
        return 0;
    }
    double top = points.front().count;
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        top = std::max(top, points.at(i).count);
    }
    return std::ceil(top);
}

// Every tenth index and the last one: 25 gives 0, 10, 20 and 24. For 21 the last index, 20, is
// already there and is not added twice; 0 gives an empty list.
QList<int> UserCounts::labelPositions(int count) {
    QList<int> positions;
    for (int i = 0; i < count; i += 10) {
        positions.append(i);
    }
    if (count > 0 && positions.back() != count - 1) {
        positions.append(count - 1);
    }
    return positions;
}

QString UserCounts::bottomLabel(const QList<UserCountPoint>& points, int index) {
    const int n = int(points.size());
    if (index < 0 || index >= n) {
        return {};
    }
    const int third = n / 3;
    // Keeps the ends and the multiples of a third. Of the positions for 30 points, 0, 10, 20 and
    // 29, all are shown; for 25 points the third is 8, so 10 and 20 drop out. Below three points
    // the third is 0, and the check avoids a division by zero.
    const bool shown = index == 0 || index == n - 1 || (third > 0 && index % third == 0);
    return shown ? points.at(index).key.right(4) : QString();
}

UserCountsWidget::UserCountsWidget(QList<UserCountPoint> points, QWidget* parent)
    : QWidget(parent), _points(std::move(points)) {
    setFixedHeight(kHeight);
    setMinimumWidth(120);
}

void UserCountsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeExtension& ext = getAppThemeExt(this);
    // The margins hold the count labels on the left and the day labels below. At the minimum width
    // of 120 the plot is still 82 wide.
    const QRectF plot(kLeftAxis, 4, width() - kLeftAxis - 8, height() - kBottomAxis - 4);

    QColor border = ext.green;
    border.setAlphaF(0.2);
    painter.setPen(QPen(border, 2));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    const int n = int(_points.size());
    const double top = UserCounts::axisTop(_points);
    // One day or an axis of 0 still spans one unit, so nothing divides by zero.
    const double xSpan = std::max(n - 1, 1);
    const double ySpan = top > 0 ? top : 1;
    // Y grows downwards, so the count's share of the height is taken off the bottom edge. With
    // five points, index 2 lies halfway across.
    auto at = [&](int i) {
        return QPointF(plot.left() + plot.width() * i / xSpan,
                       plot.bottom() - plot.height() * _points.at(i).count / ySpan);
    };

    QFont font = KitStyle::text(TextStyleName::f_12_black60).font();
    painter.setFont(font);
    painter.setPen(KitStyle::color(PaletteColor::c_black60));
    for (double value : {0.0, top}) {
        const double y = plot.bottom() - plot.height() * value / ySpan;
        painter.drawText(QRectF(0, y - 8, kLeftAxis - 4, 16), Qt::AlignRight | Qt::AlignVCenter, UserCounts::countText(value));
        // With a top of 0 both labels would land on the same spot, so one is enough.
        if (top == 0) {
            break;
        }
    }
    font.setPixelSize(kLabelFontSize);
    // The painter holds its own copy of the font, so the new size must be set again.
    painter.setFont(font);
    for (int i : UserCounts::labelPositions(n)) {
        const QString label = UserCounts::bottomLabel(_points, i);
        if (label.isEmpty()) {
            continue;
        }
        const double x = plot.left() + plot.width() * i / xSpan;
        const int w = QFontMetrics(font).horizontalAdvance(label);
        // Centred under its point but kept inside the widget: at width 120 the last point is at
        // 112, and a label 40 wide starts at 80, not 92. std::clamp needs the label to be no wider
        // than the widget.
        const double left = std::clamp(x - w / 2.0, 0.0, double(width() - w));
        painter.drawText(QRectF(left, plot.bottom() + 2, w, kBottomAxis - 2), Qt::AlignCenter, label);
    }

    // at(0) below needs a point; an empty list still gets its axes and the 0 label.
    if (n == 0) {
        return;
    }
    painter.save();
    // The 2 pixels above the plot leave room for the pen's width when the line touches the top.
    painter.setClipRect(plot.adjusted(0, -2, 0, 0));
    QPainterPath line(at(0));
    for (int i = 1; i < n; ++i) {
        line.lineTo(at(i));
    }
    painter.setPen(QPen(ext.orange, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.restore();
}
