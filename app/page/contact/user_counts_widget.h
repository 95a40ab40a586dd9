#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>

// One day of the daily-new-users chart.
struct UserCountPoint {
    QString key;
    double count = 0;
    bool operator==(const UserCountPoint&) const = default;
};

// The rules of the chart, apart from the drawing.
class UserCounts {
public:
    // The points of the administration statistics' "userNewCounts" list; none when there is no list.
    // A day without "strDate" is keyed by the number of days before it minus one; a count that is
    // not a number counts 0; elements that are not maps are skipped.
    static std::optional<QList<UserCountPoint>> getUserNewCounts(const nlohmann::ordered_json& stats);
    // The top of the vertical axis: the ceiling of the largest count but the last (today's, still
    // growing); 0 for fewer than two points.
    static double axisTop(const QList<UserCountPoint>& points);
    // The points whose bottom label is asked for: every tenth and both ends.
    static QList<int> labelPositions(int count);
    // The label of point `index`: the last four characters of its key at the ends and at multiples
    // of a third of the days, else empty. Fewer than three days label only the ends.
    static QString bottomLabel(const QList<UserCountPoint>& points, int index);
    // A count as people read it: whole numbers without decimals.
    static QString countText(double count);
};

// The daily new users as one orange line, 100 high, with the left and bottom axes.
class UserCountsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 100;

    explicit UserCountsWidget(QList<UserCountPoint> points, QWidget* parent = nullptr);
    const QList<UserCountPoint>& points() const { return _points; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UserCountPoint> _points;
};
