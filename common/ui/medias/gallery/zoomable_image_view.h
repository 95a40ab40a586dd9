#pragma once

#include "common/ui/medias/gallery/image_scale.h"

#include <QImage>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

class ClockTimer;

// A picture that can be zoomed (wheel, pinch, double tap), panned once larger than its page, and
// slid up or down to close. A drag sideways on a picture at rest is handed to the pager; a single
// tap (once the double-tap time has passed) is reported.
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, image, failed, noData };

    static constexpr int doubleTapMs = 150;
    static constexpr int springBackMs = 500;

    explicit ZoomableImageView(QWidget* parent = nullptr);

    void setLoading();
    void setFailed();
    void setNoData(const QString& text);
    // The picture; its zoom limits are worked out from its size and the page's.
    void setImage(const QImage& image);

    State state() const { return _state; }
    const QImage& image() const { return _image; }
    const QString& noDataText() const { return _text; }
    const ImageScale& limits() const { return _limits; }

    double scale() const { return _scale; }
    QPointF offset() const { return _offset; }
    // Sets the scale around `focal` (a point of the view), within the gesture's bounds.
    void setScale(double scale, QPointF focal, bool byZoom = true);
    // Back to the initial scale and alignment.
    void resetZoom();
    // Where the picture lies in the view now.
    QRectF imageRect() const;

    // Animates from the current scale to doubleTapTarget() around `at`.
    void doubleTap(QPointF at);
    QVariantAnimation* doubleTapAnimation() { return &_doubleTap; }

    // The slide-to-close offset (0 at rest).
    qreal slideOffset() const { return _slide; }
    bool isSliding() const { return _sliding; }

Q_SIGNALS:
    void tapped();
    void pageDrag(qreal dx);
    void pageDragEnd(qreal dx);
    void slidingChanged(bool sliding);
    // 0 at rest .. 1 at a full page's slide.
    void slideProgress(qreal progress);
    void closeRequested();
    void scaleChanged(double scale, bool byZoom);
    void limitsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { none, undecided, pan, slide, page };

    QSizeF _fittedSize() const;
    void _clampOffset();
    void _setSliding(bool sliding);
    void _setSlide(qreal offset);

    State _state = State::loading;
    QImage _image;
    QString _text;
    ImageScale _limits;
    double _scale = 1.0;
    QPointF _offset;
    qreal _slide = 0;
    bool _sliding = false;
    Drag _drag = Drag::none;
    QPointF _pressPos;
    QPointF _lastPos;
    bool _doubleClicked = false;
    QVariantAnimation _doubleTap;
    QVariantAnimation _springBack;
    QPointF _doubleTapFocal;
    ClockTimer* _singleTap;
    ClockTimer* _spinTimer;
    int _spinAngle = 0;
};
