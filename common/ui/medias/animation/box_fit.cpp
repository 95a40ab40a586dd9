/*
 * Computes the centred rectangle a picture takes in a box, which may extend past the box for
 * cover, fitWidth, fitHeight and none.
 */
#include "common/ui/medias/animation/box_fit.h"

#include <algorithm>

QRectF fittedRect(QSizeF picture, const QRectF& box, BoxFit fit) {
    // Also keeps the divisions below away from a zero width or height.
    if (picture.isEmpty() || box.isEmpty()) {
        return box;
    }
    QSizeF size;
    switch (fit) {
    case BoxFit::cover:
        size = picture.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case BoxFit::contain:
        size = picture.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    case BoxFit::fill:
        size = box.size();
        break;
    case BoxFit::fitWidth:
        // 200x100 in a 50x50 box: factor 0.25, so 50x25.
        size = picture * (box.width() / picture.width());
        break;
    case BoxFit::fitHeight:
        size = picture * (box.height() / picture.height());
        break;
    case BoxFit::none:
        size = picture;
        break;
    case BoxFit::scaleDown: {
        const QSizeF contained = picture.scaled(box.size(), Qt::KeepAspectRatio);
        // Proportions match, so comparing widths is enough.
        size = contained.width() < picture.width() ? contained : picture;
        break;
    }
    }
    QRectF rect(QPointF(), size);
    rect.moveCenter(box.center());
    return rect;
}
