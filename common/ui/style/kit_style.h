#pragma once

#include "common/utils/theme/app_theme.h"

#include <QColor>
#include <QFont>

// The kit's views read their colours and text styles here at paint time: from the registered
// AppTheme (the brightness in force), or the light palette when none is registered (headless tests).
class KitStyle {
public:
    // The registered theme, or nullptr.
    static AppTheme* theme();
    static const ColorPaletteBase& palette();
    static QColor color(PaletteColor name);
    static TextStyle text(TextStyleName name);
    static bool isDark();
};

// The language pick of the kit's own texts: the Chinese text while the Chinese message set is
// current, the English one otherwise.
QString zhEn(const QString& zh, const QString& en);
