/*
 * Draws the widget's source into a pixmap and paints that back as the texture of an antialiased
 * rounded path, with the radius and the top-only flag read at each draw.
 */
#include "common/ui/style/rounded_clip_effect.h"

#include <QPainter>
#include <QPainterPath>

RoundedClipEffect::RoundedClipEffect(double radius, QObject* parent) : QGraphicsEffect(parent), _radius(radius) {}

RoundedClipEffect* RoundedClipEffect::topCorners(double radius, QObject* parent) {
    auto* effect = new RoundedClipEffect(radius, parent);
    effect->_topOnly = true;
    return effect;
}

void RoundedClipEffect::setRadius(double radius) {
    _radius = radius;
    update();
}

void RoundedClipEffect::draw(QPainter* painter) {
    if (_radius <= 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) {
        return;
    }
    const QSizeF size = source.deviceIndependentSize();
    QPainterPath path;
    const QRectF box(offset, size);
    path.addRoundedRect(box, _radius, _radius);
    if (_topOnly) {
        // Square again below the top corners.
        QPainterPath lower;
        // A radius of 12 on a box 80 high gives a rectangle from 12 down to 80, which fills in the
        // lower corners and leaves the top two round.
        lower.addRect(box.adjusted(0, _radius, 0, 0));
        path = path.united(lower);
    }
    QBrush brush(source);
    // A texture starts at the painter's origin, so it is shifted to line up with the box.
    brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(path);
    painter->restore();
}
