/*
 * Paints a tab bar by itself instead of through the widget style. One label font serves the size
 * hint, the painting and the indicator, so reserved width, text and underline agree. Painting goes
 * from background to labels to indicator, which fills the bottom strip the labels leave free.
 */
#include "app/page/chat_statistics/screen/statistics_tab_bar.h"

#include "app/core/theme/app_theme_extension.h"

#include <QPainter>

namespace {
constexpr int kStatisticsTabIndicator = 2;
constexpr int kStatisticsTabPadding = 8;
}  // namespace

StatisticsTabBar::StatisticsTabBar(QWidget* parent) : QTabBar(parent) {
    setExpanding(true);
    setDrawBase(false);
    setCursor(Qt::PointingHandCursor);
}

QFont StatisticsTabBar::_labelFont() const {
    QFont font = this->font();
    font.setPixelSize(15);
    return font;
}

QSize StatisticsTabBar::tabSizeHint(int index) const {
    const QFontMetrics metrics(_labelFont());
    // A 60 px wide label asks for 60 + 4 * 8 = 92 px; the height adds 2 * 8 + 2 = 18 px to the
    // font's.
    return {metrics.horizontalAdvance(tabText(index)) + 4 * kStatisticsTabPadding,
            metrics.height() + 2 * kStatisticsTabPadding + kStatisticsTabIndicator};
}

QRect StatisticsTabBar::indicatorRect(int index) const {
    // Without tabs the current index is -1, so the comparison alone would let -1 through.
    if (index != currentIndex() || index < 0) {
        return {};
    }
    const QRect tab = tabRect(index);
    const int width = QFontMetrics(_labelFont()).horizontalAdvance(tabText(index));
    // QRect::bottom() is the last row inside the tab: with rows 0 to 39 the indicator starts at 39
    // + 1 - 2 = 38.
    return {tab.center().x() - width / 2, tab.bottom() + 1 - kStatisticsTabIndicator, width, kStatisticsTabIndicator};
}

void StatisticsTabBar::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.fillRect(rect(), ext.white);
    painter.setFont(_labelFont());
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        painter.setPen(i == currentIndex() ? ext.green : ext.black06);
        painter.drawText(tab.adjusted(0, 0, 0, -kStatisticsTabIndicator), Qt::AlignCenter, tabText(i));
    }
    const QRect indicator = indicatorRect(currentIndex());
    if (!indicator.isEmpty()) {
        painter.fillRect(indicator, ext.green);
    }
}
