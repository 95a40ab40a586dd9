/*
 * Turns a KitGlyph into its name in the Material icon font, and through that name into text, a
 * painted glyph or a pixmap.
 */
#include "common/ui/style/kit_icons.h"

#include "common/ui/icons/material_icons.h"

#include <QPainter>

QString KitIcons::name(KitGlyph glyph) {
    switch (glyph) {
// The case returns the enumerator's own spelling: KitGlyph::cloud_off gives "cloud_off".
#define QB_KIT_GLYPH_NAME(name) \
    case KitGlyph::name:        \
        return QStringLiteral(#name);
        QB_KIT_GLYPHS(QB_KIT_GLYPH_NAME)
#undef QB_KIT_GLYPH_NAME
    }
    return {};
}

QString KitIcons::text(KitGlyph glyph) {
    return MaterialIcons::glyph(name(glyph));
}

void KitIcons::paint(QPainter& painter, KitGlyph glyph, const QRectF& box, double size, const QColor& color) {
    if (!MaterialIcons::isAvailable()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The font takes whole pixels: a size of 17.6 is drawn at 18.
    painter.setFont(MaterialIcons::font(qRound(size)));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text(glyph));
    painter.restore();
}

QPixmap KitIcons::pixmap(KitGlyph glyph, int size, const QColor& color, qreal devicePixelRatio) {
    return MaterialIcons::pixmap(name(glyph), size, color, devicePixelRatio);
}
