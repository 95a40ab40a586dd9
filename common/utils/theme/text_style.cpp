#include "common/utils/theme/text_style.h"

#include "common/utils/theme/color_util.h"

#include <algorithm>
#include <cmath>

QFont TextStyle::font() const {
    QFont result;
    if (!fontFamily.isEmpty()) {
        result.setFamilies({fontFamily});
    }
    // Pixel sizes are whole; scaled sizes such as 11.2 round to the nearest pixel.
    result.setPixelSize(std::max(1, int(std::lround(fontSize))));
    result.setWeight(fontWeight);
    return result;
}

std::optional<double> TextStyle::lineHeightPx() const {
    if (!height) {
        return std::nullopt;
    }
    return fontSize * *height;
}

QString TextStyle::styleSheet() const {
    return QStringLiteral("color: %1; ").arg(ColorUtil::cssColor(color)) + fontStyleSheet();
}

QString TextStyle::fontStyleSheet() const {
    QString css = QStringLiteral("font-size: %1px; font-weight: %2;").arg(font().pixelSize()).arg(int(fontWeight));
    if (!fontFamily.isEmpty()) {
        css += QStringLiteral(" font-family: \"%1\";").arg(fontFamily);
    }
    return css;
}
