#pragma once

#include "app/core/model/currency_statistics.h"
#include "app/core/network_api/charge/statistics_range_type.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The one-line summary of a range's expense and income: the expense title with its amounts (one line
// per currency), then the income title with its amounts, scaled down as a whole when it does not fit,
// with an optional control at the right end. The chat room's and the home screen's totals bars use it.
class StatisticsRowLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kExpenseColor = 0xFF1BD689;
    static constexpr QRgb kIncomeColor = 0xFFFFC352;
    static constexpr int kTextSize = 18;
    static constexpr int kLeftPadding = 16;

    struct Options {
        bool hideExpense = false;
        bool hideIncome = false;
        std::optional<StatisticsRangeType> range;
        QList<CurrencyStatistics> statistics;
        // Kept clear on each side when the two halves share the width.
        double sideMargin = 0;
        QWidget* button = nullptr;
        std::function<void()> onTap;
    };

    explicit StatisticsRowLayout(Options options, QWidget* parent = nullptr);

    // 13 per currency line (at least one) plus 30.
    static int heightFor(qsizetype currencyCount);
    // The texts of one side: its title and its amount lines.
    QString expenseTitle() const;
    QString incomeTitle() const;
    QStringList expenseAmounts() const;
    QStringList incomeAmounts() const;
    // The width each half takes at the widget's current width, and the scale of the whole line.
    double sideWidth() const;
    double scale() const;

    const Options& options() const { return _options; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Side {
        QString title;
        QStringList amounts;
        QColor color;
    };
    QSizeF _naturalSize(const Side& side) const;
    void _paintSide(QPainter& painter, const Side& side, double left) const;
    Side _side(ChargeKind kind) const;
    double _available() const;
    QFont _font(bool bold) const;

    Options _options;
};

StatisticsRowLayout* buildStatisticsRowLayout(bool hideExpense, bool hideIncome,
                                              std::optional<StatisticsRangeType> range,
                                              QList<CurrencyStatistics> statistics, double sideMargin,
                                              QWidget* button = nullptr, std::function<void()> onTap = {});
