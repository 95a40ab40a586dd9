#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class ClockAnimation;

// What a grouped bar chart shows: the groups in x order, each its label and one value per series.
struct DataBarChartInput {
    std::vector<std::pair<QString, std::vector<std::optional<double>>>> groups;
    QList<std::optional<QColor>> colors;
    QString xTitle;
    QStringList seriesNames;
    int seriesCount = 0;
};

// The axis of a chart: the x labels, the smallest and largest value (0 always within) and the step
// of the horizontal lines.
struct DataBarChartAxis {
    QStringList xLabels;
    double maxY = 0;
    double minY = 0;
    double interval = 1;
};

struct DataBarRod {
    double value = 0;
    QColor colour;
    double width = 0;
};

struct DataBarGroup {
    int x = 0;
    std::vector<DataBarRod> rods;
    double space = 0;
};

// A grouped bar chart painted on the widget: values on the left every interval, the group labels
// below (the first, the last and about every third between), horizontal lines, and the group's
// tips in a box while the pointer rests on it (opens nothing).
class DataBarChartView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 300;
    static constexpr int kLeftReserved = 50;
    static constexpr int kBottomReserved = 30;

    explicit DataBarChartView(DataBarChartInput input, QWidget* parent = nullptr);

    // 1, 2 or 5 times a power of ten, at or above `x` (1 for anything up to 1).
    static double roundYScale(double x);
    // The width of one bar's slot: the groups share the offered width (less the axis) up to 50
    // each, and a group's slot is split among its series; never below 1.
    static double slotWidth(double offered, double screen, int groups, int seriesCount);
    // Whether group `i` of `n` carries its label below the axis.
    static bool showsBottomTitle(int i, int n);
    static DataBarChartAxis prepareAxis(const DataBarChartInput& input);
    static std::vector<DataBarGroup> makeGroups(const DataBarChartInput& input, double slot);
    // "x title: label", then a "\r\n" line per series: "name: 1,234.50" ("-" for a missing value).
    static QString groupTips(const DataBarChartInput& input, int index);

    const DataBarChartInput& input() const { return _input; }
    const DataBarChartAxis& axis() const { return _axis; }
    // The group under a point of the widget, -1 for none.
    int groupAt(const QPoint& point) const;
    int touchedGroup() const { return _touched; }
    void touchGroup(int index);
    QRectF plotRect() const;

    QSize sizeHint() const override;

    // Moves each bar from its value in `before` (the same group label and series name; else from 0)
    // to its own over `kChangeMs`, linearly: the chart shown in place of an earlier one.
    void animateFrom(const DataBarChartInput& before);
    static constexpr int kChangeMs = 150;
    // The value bar `series` of group `group` is drawn at now.
    double drawnValue(int group, int series, double value) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double _valueY(double value, const QRectF& plot) const;
    double _groupCentre(int index, const QRectF& plot) const;

    DataBarChartInput _input;
    DataBarChartAxis _axis;
    int _touched = -1;
    // The values at the start of a change, by group label and series name, and how far it is (0..1).
    QHash<QString, double> _from;
    double _change = 1;
    ClockAnimation* _changeMove = nullptr;
};

// The chart, or the small empty placeholder when there are no groups.
QWidget* buildDataBarChart(DataBarChartInput input);
