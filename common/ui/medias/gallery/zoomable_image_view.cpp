/*
 * Shows one picture of the gallery and turns mouse, wheel and pinch input into zooming, panning,
 * sliding to close or paging. The state picks what is painted, and zooming and panning work only
 * in the image state. Where the picture lies follows from its fitted size, _scale and _offset, the
 * distance of its centre from the page's centre; code that changes these ends in _clampOffset(). A
 * drag gets its kind once it passes the threshold and keeps it until release. Paging and closing
 * are only signalled, for the owner to carry out.
 */
#include "common/ui/medias/gallery/zoomable_image_view.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Tested on each axis alone: a move of 7 by 7 is still undecided, and a release there counts as a
// tap.
constexpr qreal kDragThreshold = 8;
// Share of the page height a slide must pass to close.
constexpr qreal kCloseShare = 0.18;

}  // namespace

ZoomableImageView::ZoomableImageView(QWidget* parent)
    : QWidget(parent), _singleTap(Clock::instance().createTimer(this)), _spinTimer(Clock::instance().createTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    _singleTap->setSingleShot(true);
    connect(_singleTap, &ClockTimer::timeout, this, [this] {
        _singleTap->stop();
        Q_EMIT tapped();
    });
    connect(_spinTimer, &ClockTimer::timeout, this, [this] {
        // Twelve ticks of 60 ms make one turn, about 0.72 s.
        _spinAngle = (_spinAngle + 30) % 360;
        update();
    });
    _doubleTap.setDuration(doubleTapMs);
    // Each step goes through setScale(), so the animation obeys the same bounds and clamping as a
    // gesture; the false marks it as no zoom by the user.
    connect(&_doubleTap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setScale(value.toDouble(), _doubleTapFocal, false); });
    _springBack.setDuration(springBackMs);
    _springBack.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_springBack, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { _setSlide(value.toReal()); });
    // Sliding is reported as over only when the picture is back at rest, so the way back still
    // belongs to the slide.
    connect(&_springBack, &QVariantAnimation::finished, this, [this] { _setSliding(false); });
    setLoading();
}

// The spinner's timer runs in this state only; the other setters stop it. Scale and offset keep
// their old values until the next resetZoom().
void ZoomableImageView::setLoading() {
    _state = State::loading;
    _image = QImage();
    _spinTimer->start(60);
    update();
}

void ZoomableImageView::setFailed() {
    _state = State::failed;
    _image = QImage();
    _spinTimer->stop();
    update();
}

void ZoomableImageView::setNoData(const QString& text) {
    _state = State::noData;
    _image = QImage();
    _text = text;
    _spinTimer->stop();
    update();
}

void ZoomableImageView::setImage(const QImage& image) {
    if (image.isNull()) {
        setFailed();
        return;
    }
    _spinTimer->stop();
    _image = image;
    // Must be set before resetZoom(), which picks the limits by state.
    _state = State::image;
    resetZoom();
}

// The size at scale 1. A picture of 4000 by 3000 in a page of 1000 by 1000 gives 1000 by 750; a
// smaller picture is enlarged in the same way. Without a picture or a page area the result is an
// empty size, which _clampOffset() turns into a zero offset.
QSizeF ZoomableImageView::_fittedSize() const {
    if (_image.isNull() || width() <= 0 || height() <= 0) {
        return {};
    }
    return QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
}

void ZoomableImageView::resetZoom() {
    // A running double-tap animation would overwrite the reset scale with its next step.
    _doubleTap.stop();
    if (_state == State::image) {
        _limits.update(QSizeF(_image.size()), QSizeF(size()));
    } else {
        _limits.update(std::nullopt, QSizeF(size()));
    }
    _scale = _limits.initialScale;
    _offset = QPointF();
    if (_limits.alignment == ImageAlignment::topCenter) {
        const QSizeF shown = _fittedSize() * _scale;
        // Moves the centre down by half the overhang, which puts the top edges together. Shown
        // 2400 high in a page of 800, the offset is 800: the centre lies at 400 + 800 = 1200 and
        // the top at 0.
        _offset.setY((shown.height() - height()) / 2.0);
    }
    _clampOffset();
    Log::d(QStringLiteral("gallery zoom: ") + _limits.toString());
    Q_EMIT limitsChanged();
    update();
}

// Leaves out the slide-to-close offset, which paintEvent() adds for drawing only.
QRectF ZoomableImageView::imageRect() const {
    const QSizeF shown = _fittedSize() * _scale;
    QRectF rect(QPointF(), shown);
    rect.moveCenter(QRectF(this->rect()).center() + _offset);
    return rect;
}

// Lets the picture move by half of what sticks out on each axis, so no gap opens at an edge. Shown
// 1200 wide in a page of 800, x stays within -200 and 200. On an axis where the picture fits, the
// room is 0 and it is centred.
void ZoomableImageView::_clampOffset() {
    const QSizeF shown = _fittedSize() * _scale;
    const qreal spareX = std::max<qreal>(0, (shown.width() - width()) / 2.0);
    const qreal spareY = std::max<qreal>(0, (shown.height() - height()) / 2.0);
    _offset.setX(std::clamp(_offset.x(), -spareX, spareX));
    _offset.setY(std::clamp(_offset.y(), -spareY, spareY));
}

void ZoomableImageView::setScale(double scale, QPointF focal, bool byZoom) {
    if (_state != State::image) {
        return;
    }
    // These bounds are wider than the limits themselves: a minScale of 0.1 allows 0.08, and a
    // maxScale of 5 still allows 10.
    const double bounded = std::clamp(scale, _limits.animationMinScale(), _limits.effectiveMaxScale());
    const QPointF centre = QRectF(rect()).center();
    const QPointF fromCentre = focal - centre;
    // Keeps the point of the picture under the focal point in place. From scale 1 to 2 with no
    // offset and a focal point 100 right of the centre, the offset becomes 100 - 100 * 2 = -100;
    // the point now lies 200 from the picture's centre, again at 100. Clamping afterwards may
    // still shift it.
    _offset = fromCentre - (fromCentre - _offset) * (bounded / _scale);
    _scale = bounded;
    _clampOffset();
    Log::d(QStringLiteral("scale: %1, actionType: %2, totalScale: %3")
               .arg(_limits.toString(), byZoom ? QStringLiteral("zoom") : QStringLiteral("animation"))
               .arg(_scale));
    Q_EMIT scaleChanged(_scale, byZoom);
    update();
}

void ZoomableImageView::doubleTap(QPointF at) {
    // Starting a running animation does nothing in Qt, so it is stopped first. A double tap
    // halfway, say at 1.4, then starts from there and goes to 1.0, as only exactly 1.0 leads to
    // 2.0.
    _doubleTap.stop();
    const double start = _scale;
    _doubleTapFocal = at;
    _doubleTap.setStartValue(start);
    _doubleTap.setEndValue(doubleTapTarget(start));
    _doubleTap.start();
}

void ZoomableImageView::_setSliding(bool sliding) {
    if (_sliding != sliding) {
        _sliding = sliding;
        Q_EMIT slidingChanged(sliding);
    }
}

void ZoomableImageView::_setSlide(qreal offset) {
    _slide = offset;
    // Up and down count alike: 150 pixels either way on a page 600 high give 0.25. A page without
    // height reports 0 instead of dividing by it.
    Q_EMIT slideProgress(height() > 0 ? std::min<qreal>(1.0, std::abs(offset) / height()) : 0);
    update();
}

// The limits depend on the page's size, so a resize works them out anew and gives up the zoom and
// pan reached so far.
void ZoomableImageView::resizeEvent(QResizeEvent*) {
    resetZoom();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    _springBack.stop();
    _drag = Drag::undecided;
    _pressPos = event->position();
    _lastPos = event->position();
    _doubleClicked = false;
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event) {
    if (_drag == Drag::none) {
        return;
    }
    const QPointF pos = event->position();
    const QPointF total = pos - _pressPos;
    if (_drag == Drag::undecided) {
        if (std::abs(total.x()) < kDragThreshold && std::abs(total.y()) < kDragThreshold) {
            return;
        }
        const QSizeF shown = _fittedSize() * _scale;
        // The half pixel of tolerance keeps rounding in the fitted size from making a picture that
        // just fits count as larger.
        const bool wider = shown.width() > width() + 0.5;
        const bool taller = shown.height() > height() + 0.5;
        if (std::abs(total.y()) > std::abs(total.x())) {
            // Up or down: pans a picture taller than its page, else slides it to close.
            _drag = taller && _state == State::image ? Drag::pan : Drag::slide;
        } else {
            // An exact diagonal lands here too. Without a picture a sideways drag still pages, so
            // a loading or failed page can be left.
            _drag = wider && _state == State::image ? Drag::pan : Drag::page;
        }
        if (_drag == Drag::slide) {
            _setSliding(true);
        }
    }
    // Panning adds the step since the last event, as clamping may have swallowed part of the way;
    // sliding and paging use the whole distance from the press.
    switch (_drag) {
    case Drag::pan:
        _offset += pos - _lastPos;
        _clampOffset();
        update();
        break;
    case Drag::slide:
        _setSlide(total.y());
        break;
    case Drag::page:
        Q_EMIT pageDrag(total.x());
        break;
    default:
        break;
    }
    // Not reached while the drag is undecided, so the first pan step covers the whole way from the
    // press.
    _lastPos = pos;
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Drag drag = _drag;
    // Cleared before the signals below go out, so a slot finds no drag under way.
    _drag = Drag::none;
    const QPointF total = event->position() - _pressPos;
    switch (drag) {
    case Drag::undecided:
        // A tap: a single one once the double-tap time has passed without a second.
        if (!_doubleClicked) {
            _singleTap->start(QApplication::doubleClickInterval());
        }
        break;
    case Drag::slide:
        // On a page 800 high the limit is 144 pixels: 150 closes, 140 springs back.
        if (std::abs(total.y()) > height() * kCloseShare) {
            Q_EMIT closeRequested();
        } else {
            _springBack.setStartValue(_slide);
            _springBack.setEndValue(0.0);
            _springBack.start();
        }
        break;
    case Drag::page:
        Q_EMIT pageDragEnd(total.x());
        break;
    default:
        break;
    }
}

// Qt delivers the second press of a double click here and not to mousePressEvent(). Stopping the
// timer drops the tap of the first release, and clearing the drag makes the second release do
// nothing.
void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    _singleTap->stop();
    _doubleClicked = true;
    _drag = Drag::none;
    if (_state == State::image) {
        doubleTap(event->position());
    }
}

void ZoomableImageView::wheelEvent(QWheelEvent* event) {
    if (_state != State::image) {
        return;
    }
    // A usual wheel notch is 120 units. Each one multiplies the scale by 1.25, so one up and one
    // down cancel out and two up give 1.5625.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        return;
    }
    setScale(_scale * std::pow(1.25, steps), event->position());
    event->accept();
}

bool ZoomableImageView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is the change since its last event: 0.1 enlarges by a tenth of
            // the present scale.
            setScale(_scale * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture) {
            Log::d(QStringLiteral("pinch end: ") + _limits.toString());
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomableImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    switch (_state) {
    case State::loading: {
        QRectF ring(0, 0, 28, 28);
        ring.moveCenter(box.center());
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counterclockwise; the minus makes the
        // three-quarter ring turn clockwise.
        painter.drawArc(ring, -_spinAngle * 16, 270 * 16);
        break;
    }
    case State::failed: {
        // A broken picture: a frame with a jagged tear.
        QRectF frame(0, 0, 40, 34);
        frame.moveCenter(box.center());
        painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawRoundedRect(frame, 3, 3);
        QPainterPath tear;
        tear.moveTo(frame.left(), frame.center().y() + 4);
        tear.lineTo(frame.left() + 12, frame.center().y() - 4);
        tear.lineTo(frame.left() + 22, frame.center().y() + 5);
        tear.lineTo(frame.right(), frame.center().y() - 6);
        painter.drawPath(tear);
        break;
    }
    case State::noData: {
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, _text);
        break;
    }
    case State::image: {
        QRectF target = imageRect();
        // Half a page of slide draws the picture at 0.875 of its size, a full page or more at
        // 0.75.
        if (_slide != 0) {
            // Sliding moves the picture and shrinks it a little.
            const qreal shrink = 1.0 - 0.25 * std::min<qreal>(1.0, std::abs(_slide) / std::max(1, height()));
            // Worked out before the resize, because setSize() keeps the top left corner and would
            // move the centre.
            const QPointF centre = target.center() + QPointF(0, _slide);
            target.setSize(target.size() * shrink);
            target.moveCenter(centre);
        }
        painter.drawImage(target, _image);
        break;
    }
    }
}
