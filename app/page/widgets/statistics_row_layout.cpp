/*
 * Paints a row with expense and income totals side by side, one line per currency, and shrinks
 * both together when they don't fit. Each paint rebuilds the two sides from the options, measures
 * them unscaled, derives one shared column width and one scale from that, and draws through a
 * scaled painter. Measuring and painting must use the same fonts and line heights, or the fit no
 * longer matches what is drawn. An optional button keeps the right end, and its width is taken off
 * the room for text.
 */
#include "app/page/widgets/statistics_row_layout.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/style/kit_style.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
QString statisticsRowHidden() {
    return QStringLiteral(" —— ");
}
}  // namespace

StatisticsRowLayout::StatisticsRowLayout(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("statisticsRowLayout"));
    setFixedHeight(heightFor(_options.statistics.size()));
    if (_options.button != nullptr) {
        // The row becomes the button's parent, so it places the button and deletes it along with
        // itself.
        _options.button->setParent(this);
    }
    if (_options.onTap) {
        setCursor(Qt::PointingHandCursor);
    }
}

int StatisticsRowLayout::heightFor(qsizetype currencyCount) {
    // No currency counts as one line: 0 or 1 gives 43, and 3 gives 69.
    return 13 * int(std::max<qsizetype>(1, currencyCount)) + 30;
}

QString StatisticsRowLayout::expenseTitle() const {
    return getRangeChargeKindTitle(_options.range, ChargeKind::expense);
}

QString StatisticsRowLayout::incomeTitle() const {
    return getRangeChargeKindTitle(_options.range, ChargeKind::income);
}

QStringList StatisticsRowLayout::expenseAmounts() const {
    if (_options.hideExpense) {
        // One placeholder stands for all currencies, so a hidden side is one line high however
        // many there are.
        return {statisticsRowHidden()};
    }
    QStringList lines;
    for (const auto& statistic : _options.statistics) {
        lines.append(statistic.formatOutTotal());
    }
    return lines;
}

QStringList StatisticsRowLayout::incomeAmounts() const {
    if (_options.hideIncome) {
        return {statisticsRowHidden()};
    }
    QStringList lines;
    for (const auto& statistic : _options.statistics) {
        lines.append(statistic.formatIncomeTotal());
    }
    return lines;
}

StatisticsRowLayout::Side StatisticsRowLayout::_side(ChargeKind kind) const {
    if (kind == ChargeKind::expense) {
        return {expenseTitle(), expenseAmounts(), QColor::fromRgba(kExpenseColor)};
    }
    return {incomeTitle(), incomeAmounts(), QColor::fromRgba(kIncomeColor)};
}

// Measuring and painting both get their fonts here, with bold for amounts and regular for titles,
// which keeps the measured widths true.
QFont StatisticsRowLayout::_font(bool bold) const {
    QFont font = this->font();
    font.setPixelSize(kTextSize);
    font.setBold(bold);
    return font;
}

// The title, then the first amount on its line; further amounts start the following lines.
QSizeF StatisticsRowLayout::_naturalSize(const Side& side) const {
    const QFontMetricsF title(_font(false));
    const QFontMetricsF amount(_font(true));
    double width = title.horizontalAdvance(side.title);
    double first = width;
    // Only the first amount shares its line with the title. With a title 40 wide and amounts of
    // 60, 120 and 30, the width goes from 100 to 120 and stays there, before the blank is added.
    for (int i = 0; i < side.amounts.size(); ++i) {
        const double line = amount.horizontalAdvance(side.amounts.at(i));
        width = i == 0 ? first + line : std::max(width, line);
        if (i == 0) {
            first += line;
        }
    }
    // The blank that follows each side keeps the income amounts off the right edge.
    width = std::max(width, first) + title.horizontalAdvance(QLatin1Char(' '));
    const double lineHeight = std::max(title.height(), amount.height());
    return {width, lineHeight * std::max<qsizetype>(1, side.amounts.size())};
}

double StatisticsRowLayout::_available() const {
    double available = width() - kLeftPadding;
    if (_options.button != nullptr) {
        available -= _options.button->sizeHint().width();
    }
    // A row narrower than its padding and button counts as having no room, which keeps the scale
    // from going negative.
    return std::max(0.0, available);
}

double StatisticsRowLayout::sideWidth() const {
    const double expense = _naturalSize(_side(ChargeKind::expense)).width();
    const double income = _naturalSize(_side(ChargeKind::income)).width();
    // Both columns get the same width: the wider side's need, or half the room left after the
    // margins if that is more. With 300 available and a margin of 10 that is at least 140 each.
    return std::max({expense, income, (_available() - 2 * _options.sideMargin) / 2});
}

double StatisticsRowLayout::scale() const {
    const QSizeF expense = _naturalSize(_side(ChargeKind::expense));
    const QSizeF income = _naturalSize(_side(ChargeKind::income));
    const double lineWidth = 2 * sideWidth();
    const double lineHeight = std::max(expense.height(), income.height());
    // Guards the divisions below against a line without width or height.
    if (lineWidth <= 0 || lineHeight <= 0) {
        return 1;
    }
    // The tighter of width and height decides, and text is never enlarged. If one side needs 160,
    // the line is 320 wide, and 300 available gives a scale of 0.9375.
    return std::min({1.0, _available() / lineWidth, height() / lineHeight});
}

QSize StatisticsRowLayout::sizeHint() const {
    return {int(kLeftPadding + 2 * sideWidth()), heightFor(_options.statistics.size())};
}

void StatisticsRowLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_options.button != nullptr) {
        // Uses the same size hint that _available subtracts, so the button covers just the strip
        // kept free for it.
        const QSize hint = _options.button->sizeHint();
        _options.button->setGeometry(width() - hint.width(), (height() - hint.height()) / 2, hint.width(), hint.height());
    }
}

void StatisticsRowLayout::_paintSide(QPainter& painter, const Side& side, double left) const {
    const QFontMetricsF titleMetrics(_font(false));
    const QFontMetricsF amountMetrics(_font(true));
    const double lineHeight = std::max(titleMetrics.height(), amountMetrics.height());
    // One ascent for both fonts puts the title and the first amount on a common baseline.
    const double ascent = std::max(titleMetrics.ascent(), amountMetrics.ascent());
    painter.setFont(_font(false));
    painter.setPen(getAppThemeExt(this).gray5A);
    painter.drawText(QPointF(left, ascent), side.title);
    painter.setFont(_font(true));
    painter.setPen(side.color);
    for (int i = 0; i < side.amounts.size(); ++i) {
        // Later amounts go back to the left edge of the column, under the title, as _naturalSize
        // assumes.
        const double x = i == 0 ? left + titleMetrics.horizontalAdvance(side.title) : left;
        painter.drawText(QPointF(x, ascent + i * lineHeight), side.amounts.at(i));
    }
}

void StatisticsRowLayout::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), ext.grayF6);
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), KitStyle::color(PaletteColor::c_grayDE));

    const Side expense = _side(ChargeKind::expense);
    const Side income = _side(ChargeKind::income);
    const double lineHeight = std::max(_naturalSize(expense).height(), _naturalSize(income).height());
    const double factor = scale();
    // Moving before scaling keeps the padding and the vertical centring in real pixels. A text
    // block 15 high at scale 1 in a row of 43 starts 14 down.
    painter.translate(kLeftPadding, (height() - lineHeight * factor) / 2);
    painter.scale(factor, factor);
    _paintSide(painter, expense, 0);
    // The offset is in unscaled units, as the painter already applies the factor to it.
    _paintSide(painter, income, sideWidth());
}

void StatisticsRowLayout::mouseReleaseEvent(QMouseEvent* event) {
    // A press that slides off the row before release does not count as a tap.
    if (event->button() == Qt::LeftButton && _options.onTap && rect().contains(event->position().toPoint())) {
        _options.onTap();
    }
}

// The row is returned without a parent, so the caller has to place it; a button passed in goes
// over to the row at once.
StatisticsRowLayout* buildStatisticsRowLayout(bool hideExpense, bool hideIncome, std::optional<StatisticsRangeType> range,
                                              QList<CurrencyStatistics> statistics, double sideMargin, QWidget* button,
                                              std::function<void()> onTap) {
    StatisticsRowLayout::Options options;
    options.hideExpense = hideExpense;
    options.hideIncome = hideIncome;
    options.range = range;
    options.statistics = std::move(statistics);
    options.sideMargin = sideMargin;
    options.button = button;
    options.onTap = std::move(onTap);
    return new StatisticsRowLayout(std::move(options), nullptr);
}
