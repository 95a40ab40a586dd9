#include "common/ui/style/kit_style.h"

#include "common/utils/locale/locale_messages.h"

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

bool KitStyle::isDark() {
    return palette().brightness() == Brightness::dark;
}

QString zhEn(const QString& zh, const QString& en) {
    return LocaleMessages::isCurrentZh() ? zh : en;
}
