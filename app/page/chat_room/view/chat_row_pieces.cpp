/*
 * Measures text and builds single RowPiece values for the row layouts. Each maker starts from a
 * default piece and sets its kind and the fields that go with it, so the others keep their
 * defaults, such as strip -1 for a piece outside the strips.
 */
#include "app/page/chat_room/view/chat_row_pieces.h"

#include "app/core/theme/app_theme_extension.h"

#include <QFontMetricsF>

double rowLineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// This is the advance, where the next text would start, not the inked bounds, so a slanted last
// letter may reach past it.
double rowTextWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

RowPiece rowText(const QString& text, const AppTextStyle& style, QRectF rect, int flags) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::text;
    piece.text = text;
    piece.font = style.font();
    piece.color = style.color;
    piece.rect = rect;
    piece.flags = flags;
    return piece;
}

RowPiece rowImage(const QString& image, QRectF rect, double radius, const QString& fallback) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::image;
    piece.image = image;
    piece.fallback = fallback;
    piece.rect = rect;
    piece.radius = radius;
    return piece;
}

// The rect is derived from the outline alone. A stroke reaches half its width beyond it: 1 px for
// a 2 px stroke.
RowPiece rowShape(const QPainterPath& path, const QColor& fill, const QColor& stroke, double strokeWidth) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::shape;
    piece.path = path;
    piece.rect = path.boundingRect();
    piece.fill = fill;
    piece.stroke = stroke;
    piece.strokeWidth = strokeWidth;
    return piece;
}

AppTextStyle rowStyle(double size, const QColor& colour) {
    AppTextStyle style;
    style.fontSize = size;
    style.color = colour;
    style.fontFamily = AppThemeOtherExtenion::fontFamily();
    return style;
}

RowPiece rowClip(QRectF rect) {
    RowPiece piece;
    piece.kind = RowPiece::Kind::clip;
    piece.rect = rect;
    return piece;
}

RowPiece rowUnclip() {
    RowPiece piece;
    piece.kind = RowPiece::Kind::unclip;
    return piece;
}
