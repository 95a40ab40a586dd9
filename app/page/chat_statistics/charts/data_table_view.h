#pragma once

#include "app/page/chat_statistics/tables/charge_overview_tables.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The columns of a chart section's table: titles, the row fields they show, and per column its
// alignment (centred when missing) and its share of the width (1 when missing).
struct DataTableColumns {
    QStringList titles;
    QStringList fields;
    QList<Qt::Alignment> alignments;
    QList<int> flexes;
};

// A cell's text from the row's field map, the field and its value; none keeps the value's own text.
using DataTableFormatter =
    std::function<std::optional<QString>(const ChartRowMap& row, const QString& field, const ChartRowMap& value)>;

// A ruled table painted in one widget: a header row of titles (15, dark grey) and a row of cells
// (13) per record, 30 high each, every text on one line with an ellipsis. With a row tap function
// the first cell of each row is a link that calls it with the row's index.
class DataTableView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;

    DataTableView(DataTableColumns columns, const std::vector<ChartRowMap>& rows, const DataTableFormatter& formatter,
                  std::function<void(int row)> onRowTap = {}, QWidget* parent = nullptr);

    // The value's plain text: a text as it is, a number as written, empty for a missing value.
    static QString formatField(const ChartRowMap& value);

    int rowCount() const { return static_cast<int>(_cells.size()); }
    const QStringList& cells(int row) const { return _cells[static_cast<std::size_t>(row)]; }
    const DataTableColumns& columns() const { return _columns; }
    // Row -1 is the header.
    QRectF cellRect(int row, int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int _linkRowAt(const QPointF& point) const;
    double _columnLeft(int column) const;

    DataTableColumns _columns;
    std::vector<QStringList> _cells;
    std::function<void(int)> _onRowTap;
    int _flexTotal = 0;
};

// The table, or the text-only empty placeholder for no rows.
QWidget* buildDataTableView(DataTableColumns columns, const std::optional<std::vector<ChartRowMap>>& rows,
                            const DataTableFormatter& formatter, std::function<void(int row)> onRowTap = {});
