/*
 * Turns each row into finished strings once, in the constructor, and from then on paints and
 * answers clicks from those strings; neither the rows nor the formatter is kept. Column positions
 * come from the weights through one helper, which painting and hit testing share, so a link reacts
 * exactly where its cell is drawn. Row positions count the header as row -1, which puts record 0
 * one row height down. The height is fixed at construction, while the column widths follow the
 * widget's width.
 */
#include "app/page/chat_statistics/charts/data_table_view.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/views/empty_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kTableMarginRight = 4;

QFont tableFont(const QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    return font;
}

// Checks for an object holding the key before reading it, because `at` throws otherwise. The
// result refers either into `row` or to the shared null value, so it must not outlive the row.
const ChartRowMap& tableField(const ChartRowMap& row, const QString& field) {
    static const ChartRowMap missing;
    const std::string key = field.toStdString();
    return row.is_object() && row.contains(key) ? row.at(key) : missing;
}

}  // namespace

DataTableView::DataTableView(DataTableColumns columns, const std::vector<ChartRowMap>& rows,
                             const DataTableFormatter& formatter, std::function<void(int)> onRowTap, QWidget* parent)
    : QWidget(parent), _columns(std::move(columns)), _onRowTap(std::move(onRowTap)) {
    // Weights that are missing or below 1 count as 1: three titles with weights {2, 1} total 4.
    // `_columnLeft` must clamp the same way, or the last column would miss the right edge.
    for (int i = 0; i < _columns.titles.size(); ++i) {
        _flexTotal += std::max(1, _columns.flexes.value(i, 1));
    }
    _cells.reserve(rows.size());
    for (const ChartRowMap& row : rows) {
        QStringList cells;
        for (const QString& field : std::as_const(_columns.fields)) {
            const ChartRowMap& value = tableField(row, field);
            // Only an absent result falls back to the value's own text; an empty string from the
            // formatter stays an empty cell.
            std::optional<QString> text = formatter ? formatter(row, field, value) : std::nullopt;
            cells << (text ? *text : formatField(value));
        }
        _cells.push_back(std::move(cells));
    }
    // Without tracking, Qt sends move events only while a button is held, and the link cursor
    // would not follow a plain hover.
    setMouseTracking(static_cast<bool>(_onRowTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The hint counts the cells, so this has to come after they are filled.
    setFixedHeight(sizeHint().height());
}

QString DataTableView::formatField(const ChartRowMap& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return {};
    }
    // Strings are handled above because `dump` would put JSON quotes around them; 12.5 comes out
    // as "12.5".
    return QString::fromStdString(value.dump());
}

// Passing the column count gives the right edge of the last column. At width 404 with weights 1,
// 2, 1 the edges lie at 0, 100, 300 and 400.
double DataTableView::_columnLeft(int column) const {
    const double width = this->width() - kTableMarginRight;
    int flex = 0;
    for (int i = 0; i < column; ++i) {
        flex += std::max(1, _columns.flexes.value(i, 1));
    }
    return _flexTotal > 0 ? width * flex / _flexTotal : 0;
}

QRectF DataTableView::cellRect(int row, int column) const {
    const double left = _columnLeft(column);
    return {left, static_cast<double>((row + 1) * kRowHeight), _columnLeft(column + 1) - left,
            static_cast<double>(kRowHeight)};
}

QSize DataTableView::sizeHint() const {
    // The extra pixel holds the bottom rule: three records need 4 * 30 + 1 = 121.
    return {320, (rowCount() + 1) * kRowHeight + 1};
}

void DataTableView::paintEvent(QPaintEvent* event) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    const int columns = static_cast<int>(_columns.titles.size());
    const QRect dirty = event->rect();
    // Limits the text to rows touching the area being repainted. A band from y 65 to 95 gives rows
    // 1 to 3; the last one starts at 120 and is simply clipped.
    const int firstRow = std::max(-1, dirty.top() / kRowHeight - 1);
    const int lastRow = std::min(rowCount() - 1, dirty.bottom() / kRowHeight);
    const QFont header = tableFont(this, 15);
    const QFont body = tableFont(this, 13);
    const QFontMetricsF headerMetrics(header);
    const QFontMetricsF bodyMetrics(body);
    QColor rule = ext.gray99;
    rule.setAlphaF(0.4);
    for (int row = firstRow; row <= lastRow; ++row) {
        const bool isHeader = row < 0;
        painter.setFont(isHeader ? header : body);
        const QFontMetricsF& metrics = isHeader ? headerMetrics : bodyMetrics;
        for (int column = 0; column < columns; ++column) {
            const QRectF cell = cellRect(row, column);
            const QString& text = isHeader ? _columns.titles[column] : _cells[static_cast<std::size_t>(row)].value(column);
            const bool link = !isHeader && column == 0 && _onRowTap;
            painter.setPen(link ? ext.blue : ext.gray5A);
            const QRectF inner = cell.adjusted(4, 0, -4, 0);
            const Qt::Alignment align = _columns.alignments.value(column, Qt::AlignHCenter) | Qt::AlignVCenter;
            painter.drawText(inner, static_cast<int>(align), metrics.elidedText(text, Qt::ElideRight, inner.width()));
        }
    }
    // The rules around every cell, crisp at any pixel ratio.
    painter.setPen(QPen(rule, 0));
    const double right = width() - kTableMarginRight;
    const double bottom = (rowCount() + 1) * kRowHeight;
    for (int row = 0; row <= rowCount() + 1; ++row) {
        const double y = row * kRowHeight + 0.5;
        painter.drawLine(QPointF(0.5, y), QPointF(right - 0.5, y));
    }
    for (int column = 0; column <= columns; ++column) {
        // The edge after the last column equals `right`, so it is pulled in by one pixel to meet
        // the ends of the horizontal rules.
        const double x = std::min(_columnLeft(column), right - 1) + 0.5;
        painter.drawLine(QPointF(x, 0.5), QPointF(x, bottom + 0.5));
    }
}

int DataTableView::_linkRowAt(const QPointF& point) const {
    if (!_onRowTap || _columns.titles.isEmpty()) {
        return -1;
    }
    // A point in the header, say y = 10, gives 0 - 1 = -1 and is refused below.
    const int row = static_cast<int>(point.y() / kRowHeight) - 1;
    if (row < 0 || row >= rowCount() || !cellRect(row, 0).contains(point)) {
        return -1;
    }
    return row;
}

void DataTableView::mouseMoveEvent(QMouseEvent* event) {
    setCursor(_linkRowAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DataTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A row is found only when there is a tap function, so the call never reaches an empty one.
    if (const int row = _linkRowAt(event->position()); row >= 0) {
        _onRowTap(row);
    }
}

QWidget* buildDataTableView(DataTableColumns columns, const std::optional<std::vector<ChartRowMap>>& rows,
                            const DataTableFormatter& formatter, std::function<void(int)> onRowTap) {
    // Absent rows and an empty list look the same to the user. The table itself is created without
    // a parent, so the caller has to place it in one or delete it.
    if (!rows || rows->empty()) {
        return EmptyView::emptyText();
    }
    return new DataTableView(std::move(columns), *rows, formatter, std::move(onRowTap));
}
