/*
 * Each outline here is a rounded rectangle and a triangle that bubbleOutline merges into one path;
 * the callers differ only in where the triangle sits. They shorten the body by the nip's depth, so
 * that body and nip together fill exactly the size or box they were given.
 */
#include "app/page/chat_room/view/chat_bubble_clipper.h"

#include <QPolygonF>

namespace {

// The first corner is repeated to close the triangle. Merging the two shapes removes the edge they
// share, so a border follows the whole outline and doesn't cut across the nip's base.
QPainterPath bubbleOutline(const QRectF& body, double radius, const std::array<QPointF, 3>& nip) {
    QPainterPath rounded;
    rounded.addRoundedRect(body, radius, radius);
    QPainterPath triangle;
    triangle.addPolygon(QPolygonF({nip[0], nip[1], nip[2], nip[0]}));
    // The two share only an edge: their union is the outline.
    return rounded.united(triangle).simplified();
}

}  // namespace

ChatBubbleClipper4::Parts ChatBubbleClipper4::parts(QSizeF size) const {
    const double w = size.width();
    const double h = size.height();
    const double n = nipSize;
    switch (type) {
        // With n = 5 and a size of 100 x 40 the body ends at x = 95 and the nip runs (95, 10),
        // (100, 15), (95, 20). The height must be at least 4n for the nip's base to lie on the
        // body.
        case BubbleType::toRightBubble:
            return {QRectF(QPointF(0, 0), QPointF(w - n, h)), {QPointF(w - n, 2 * n), QPointF(w, 3 * n), QPointF(w - n, 4 * n)}};
        case BubbleType::toLeftBubble:
            return {QRectF(QPointF(n, 0), QPointF(w, h)), {QPointF(n, 2 * n), QPointF(0, 3 * n), QPointF(n, 4 * n)}};
        case BubbleType::toBottomBubble:
            return {QRectF(QPointF(0, 0), QPointF(w, h - n)),
                    {QPointF(w / 2 - n, h - n), QPointF(w / 2 + n, h - n), QPointF(w / 2, h)}};
        // Leaves the switch for the return below it, which so also serves as the result for a
        // value outside the enum.
        case BubbleType::toTopBubble:
            break;
    }
    return {QRectF(QPointF(0, n), QPointF(w, h)), {QPointF(w / 2 - n, n), QPointF(w / 2, 0), QPointF(w / 2 + n, n)}};
}

QPainterPath ChatBubbleClipper4::path(QSizeF size) const {
    const Parts shape = parts(size);
    return bubbleOutline(shape.body, radius, shape.nip);
}

QPainterPath chargeDecorationPath(const QRectF& box, bool isSender) {
    constexpr double arrow = 5;
    const double x = box.x();
    const double y = box.y();
    const double w = box.width();
    const double h = box.height();
    if (isSender) {
        return bubbleOutline(QRectF(QPointF(x, y), QPointF(x + w - arrow, y + h)), 4,
                             {QPointF(x + w - arrow, y + 10), QPointF(x + w, y + 15), QPointF(x + w - arrow, y + 20)});
    }
    return bubbleOutline(QRectF(QPointF(x + arrow, y), QPointF(x + w, y + h)), 4,
                         {QPointF(x + arrow, y + 10), QPointF(x, y + 15), QPointF(x + arrow, y + 20)});
}

ChatBubble getBubbleView(const QColor& color, const QString& text, bool isOwn, double maxWidth) {
    ChatBubble bubble;
    bubble.clipper = {isOwn ? BubbleType::toRightBubble : BubbleType::toLeftBubble, 5, 5};
    bubble.text = text;
    bubble.color = color;
    bubble.alignment = isOwn ? Qt::AlignRight : Qt::AlignLeft;
    bubble.maxWidth = maxWidth;
    return bubble;
}
