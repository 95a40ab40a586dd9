/*
 * Answers each question from the theme and language in force at that moment and stores nothing, so
 * a picker that asks again after a change gets the new look.
 */
#include "common/ui/wheel_picker/picker_look.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/theme/app_theme.h"

namespace {
const ColorPaletteBase& palette() {
    const AppTheme* theme = AppTheme::instance();
    return theme != nullptr ? theme->colorPalette() : ColorPalette::lightPalette();
}
}  // namespace

QColor PickerLook::color(PaletteColor name) {
    return palette().color(name);
}

TextStyle PickerLook::text(TextStyleName name) {
    const AppTheme* theme = AppTheme::instance();
    // Without a theme, a default set of styles is made for this one call.
    return theme != nullptr ? theme->textStyle(name) : TextStyles().textStyle(name);
}

bool PickerLook::isDark() {
    return palette().brightness() == Brightness::dark;
}

QString pickerText(const QString& zh, const QString& en) {
    return LocaleMessages::isCurrentZh() ? zh : en;
}
