#include "common/ui/style/kit_style.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

AppTheme* KitStyle::theme() {
    return AppTheme::instance();
}

const ColorPaletteBase& KitStyle::palette() {
    const AppTheme* current = theme();
    return current != nullptr ? current->colorPalette() : ColorPalette::lightPalette();
}

QColor KitStyle::color(PaletteColor name) {
    return palette().color(name);
}

TextStyle KitStyle::text(TextStyleName name) {
    const AppTheme* current = theme();
    return current != nullptr ? current->textStyle(name) : TextStyles().textStyle(name);
}

const LayerStyles& KitStyle::layers() {
    static const LayerStyles fallback;
    const AppTheme* current = theme();
    return current != nullptr ? static_cast<const LayerStyles&>(*current) : fallback;
}

QColor KitStyle::ink(bool pressed) {
    QColor ink = color(PaletteColor::c_black100);
    ink.setAlphaF(pressed ? 0.12 : 0.05);
    return ink;
}

void KitStyle::drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text, TextStyleName name) {
    const TextStyle style = KitStyle::text(name);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect, flags, text);
}

bool KitStyle::isDark() {
    return palette().brightness() == Brightness::dark;
}

void KitStyle::paintShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, double blur,
                           const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath moved = shape.translated(offset);
    // Rings about the edge, each a share of the strength: a point `d` from the edge lies under the
    // rings wider than `d`, so the shadow thins out both ways from the edge, as a blur does. (What
    // lies inside is the shape's own to cover.)
    const int steps = std::max(1, static_cast<int>(std::ceil(blur)));
    QColor ring = color;
    ring.setAlphaF(color.alphaF() / (2.0 * steps));
    for (int i = 1; i <= steps; ++i) {
        painter.strokePath(moved, QPen(ring, 2.0 * i * blur / steps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.restore();
}
