#include "common/ui/style/kit_style.h"

#include <QPainter>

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
