#pragma once

#include <QColor>
#include <QTabBar>

// The tab bar of the statistics screen: labels in 15 px text, the chosen one and the indicator
// under it (as wide as the label) in the theme's green.
class StatisticsTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit StatisticsTabBar(QWidget* parent = nullptr);

    // The indicator under tab `index`: empty for a tab that is not the current one.
    QRect indicatorRect(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _labelFont() const;
};
