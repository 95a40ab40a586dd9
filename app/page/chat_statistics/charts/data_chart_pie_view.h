#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ClockAnimation;

// One slice of a pie: its share (0.25 is a quarter), its money, an optional picture for the badge
// (asset path or address) and its colour.
struct DataChartPieItem {
    QString name;
    double share = 0;
    double money = 0;
    QString icon;
    QColor colour;
};

// A drawn slice: which item it shows, its share in tenths of a percent and its angles (degrees,
// clockwise from three o'clock).
struct DataChartPieSection {
    int item = 0;
    int tenths = 0;
    double startAngle = 0;
    double sweep = 0;
};

// A pie of the items with a share above 0, in the order given, beside its legend: a ruled list with
// the colour, the name and the share of every item with a share of 0 or more. Resting the pointer on
// a slice enlarges it and shows its money in the legend; tapping a legend name calls the tap
// function, when there is one. Percentages are split by largest remainder, so the shown slices add
// up to exactly 100.0 %.
class DataChartPieView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QColor badgeBorder;
        QColor badgeBackground;
        std::optional<QColor> badgeTint;
        std::function<void(int index, const DataChartPieItem& item)> onItemTap;
    };

    static constexpr double kRadius = 100;
    static constexpr double kTouchedRadius = 110;
    static constexpr int kMaxSide = 300;
    static constexpr int kLegendRowHeight = 28;

    DataChartPieView(QList<DataChartPieItem> items, Options options, QWidget* parent = nullptr);

    // Tenths of a percent of each item whose share is above 0 (0 for the others): the share itself
    // times 1000, rounded half away from zero. Titles show what the server answered, also where the
    // shares do not add up to one.
    static QList<int> percentTenths(const QList<DataChartPieItem>& items);
    // "12.3%".
    static QString percentText(int tenths);
    static QList<DataChartPieSection> sections(const QList<DataChartPieItem>& items);
    // Items with a share of 0 or more, by index.
    static QList<int> legendRows(const QList<DataChartPieItem>& items);

    const QList<DataChartPieItem>& items() const { return _items; }
    const QList<DataChartPieSection>& shownSections() const { return _sections; }
    void touchSection(int index);
    // The item under a point of the pie, -1 for none.
    int itemAtPie(const QPointF& point) const;
    // The legend row under a point (its item index), -1 for none; `onName` tells whether it is on the
    // name cell.
    int legendItemAt(const QPointF& point, bool* onName = nullptr) const;
    // The legend text of an item: its share, or its money while its slice is touched.
    QString legendValue(int index) const;
    // Where the title of a shown section is drawn; none when it does not fit inside its slice (a
    // thin slice would lay its title over its neighbours': its share stays in the legend).
    std::optional<QRectF> titleRect(const DataChartPieSection& section) const;
    QRectF pieRect() const;
    QRectF legendRect() const;
    // The widths of the legend's colour, name and value columns: three equal ones where the names
    // (up to their cap) and the values fit them; on a narrow legend the colour column takes only its
    // square, the value column its widest text, and the name the rest.
    struct LegendColumns {
        double colour = 0;
        double name = 0;
        double value = 0;
    };
    LegendColumns legendColumns() const;
    // The widest a legend name is shown: a quarter of the screen, at least 80.
    double legendNameCap() const;

    // The side of an item's badge now: 55 while touched, 30 otherwise, moving between the two over
    // 150 ms when the touch changes (before the narrow-screen scale). The slice's radius and title
    // move with it.
    double badgeSize(int index) const;
    static constexpr int kBadgeGrowMs = 150;

    // Moves the slices from the shares of `before` (an item by its name; a new one from nothing) to
    // their own over `kChangeMs`, linearly: the pie shown in place of an earlier one.
    void animateFrom(const QList<DataChartPieItem>& before);
    static constexpr int kChangeMs = 150;
    // The slices as drawn now, part of the way from the earlier pie while it changes.
    QList<DataChartPieSection> drawnSections() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double _side() const;
    double _radius() const;
    // How far the item's slice is lifted out: 1 while touched, 0 at rest, between while it moves.
    double _lift(int item) const;

    QList<DataChartPieItem> _items;
    Options _options;
    QList<int> _tenths;
    QList<DataChartPieSection> _sections;
    QList<int> _legend;
    int _touched = -1;
    // The item touched before, whose badge shrinks while the touched one grows (0..1 done).
    int _untouched = -1;
    double _badgeGrowth = 1;
    ClockAnimation* _badgeGrow = nullptr;
    // The sweep of each shown item at the start of a change, and how far the change is (0..1).
    QList<double> _fromSweeps;
    double _change = 1;
    ClockAnimation* _changeMove = nullptr;
};

// The pie, or the small empty placeholder for no items.
QWidget* buildDataChartPie(QList<DataChartPieItem> items, DataChartPieView::Options options);
