#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

// The picture of a page change: the page coming in slides over the one it covers from the right, and
// a page going back slides out to the right over the one below it. The stack has changed already:
// the slide only paints, above the pages in place, and lets every press through to them. The picture
// after the change is taken once the event loop has laid the pages out, and the slide starts then.
class PageSlide : public QWidget {
    Q_OBJECT
public:
    enum class Direction { in, out };

    // `before`: the stack's picture before the change. Deletes itself when done.
    PageSlide(QWidget* stack, QPixmap before, Direction direction, int durationMs);

    void start();
    // Jumps to the end: the slide goes at once.
    void finish();
    double progress() const { return _progress; }
    Direction direction() const { return _direction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _takeAfter();

    QPixmap _before;
    QPixmap _under;
    QPixmap _over;
    Direction _direction;
    double _progress = 0;
    QVariantAnimation _animation;
};
