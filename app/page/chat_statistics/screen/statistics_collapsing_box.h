#pragma once

#include <QWidget>

class QAbstractScrollArea;

// Holds the statistics header above the tabs and lets it scroll away with the content: a wheel
// turned down over a watched page first moves the header up out of the box (the page's own list
// stays), and once the header is gone the page scrolls; turned up, the page scrolls back to its
// top first and then the header comes back.
class StatisticsCollapsingBox : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsCollapsingBox(QWidget* content, QWidget* parent = nullptr);

    // Pixels of the content moved out at the top: 0 (all shown) to range().
    int offset() const { return _offset; }
    int range() const;
    void setOffset(int offset);
    // Wheel events over `area` move the content first (see above).
    void watch(QAbstractScrollArea* area);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    QWidget* _content;
    int _offset = 0;
};
