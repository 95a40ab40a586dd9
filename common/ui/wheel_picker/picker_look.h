#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QString>

// Colours and text styles of the pickers, read at paint time: from the registered AppTheme (the
// brightness in force), or the light palette when there is none.
class PickerLook {
public:
    static QColor color(PaletteColor name);
    static TextStyle text(TextStyleName name);
    static bool isDark();
};

// The Chinese text while the Chinese message set is current, else the English one.
QString pickerText(const QString& zh, const QString& en);
