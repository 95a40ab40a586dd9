#pragma once

#include <QWidget>

#include <utility>

// Where a title `titleWidth` wide goes on a bar `barWidth` wide whose free room runs from `start` to
// `end`: centred on the bar where it fits there, else pushed aside only as far as the views at either
// end need, and never wider than the room. Gives the left edge and the width.
std::pair<int, int> centredTitleSpan(int barWidth, int start, int end, int titleWidth);

// A header row of a sheet or dialog: a view at the start, a title centred on the row and a view at
// the end, each vertically centred. The title keeps `spacing` from the end views and moves aside
// rather than run under them (see centredTitleSpan). Either end view may be null.
class CentredTitleRow : public QWidget {
    Q_OBJECT
public:
    CentredTitleRow(QWidget* start, QWidget* title, QWidget* end, int spacing = 8, QWidget* parent = nullptr);

    QWidget* startView() const { return _start; }
    QWidget* titleView() const { return _title; }
    QWidget* endView() const { return _end; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // An end view or the title whose size hint changed (new text) is placed again.
    bool event(QEvent* event) override;

private:
    void _place();

    QWidget* _start;
    QWidget* _title;
    QWidget* _end;
    int _spacing;
};
