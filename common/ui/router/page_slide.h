#pragma once

#include "common/ui/router/page_route.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class ClockAnimation;

// The picture of a page change: the page coming in slides over the one it covers from its edge (the
// right, or the bottom), and a page going back slides out to that edge over the one below it. The
// stack has changed already: the slide only paints, above the pages in place, and lets every press
// through to them. The picture after the change is taken once the event loop has laid the pages out,
// and the slide starts then. It runs on the clock seam, so a test's fake clock moves it.
class PageSlide : public QWidget {
    Q_OBJECT
public:
    enum class Direction { in, out };

    // `before`: the stack's picture before the change; `takePicture`: the stack's pages as they are
    // now (without the slide). Deletes itself when done.
    PageSlide(QWidget* stack, QPixmap before, Direction direction, PageTransition edge, int durationMs,
              std::function<QPixmap()> takePicture);

    void start();
    // Jumps to the end: the slide goes at once.
    void finish();
    double progress() const { return _progress; }
    Direction direction() const { return _direction; }
    PageTransition edge() const { return _edge; }
    // How far the moving page is from its place (pixels along the slide's axis).
    double offset() const;

Q_SIGNALS:
    // The slide has put itself on top of the stack's children.
    void raised();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _takeAfter();

    QPixmap _before;
    QPixmap _under;
    QPixmap _over;
    Direction _direction;
    PageTransition _edge;
    int _durationMs;
    std::function<QPixmap()> _takePicture;
    double _progress = 0;
    ClockAnimation* _animation;
};
