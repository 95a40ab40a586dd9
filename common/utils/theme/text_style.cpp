#include "common/utils/theme/text_style.h"

#include "common/utils/theme/color_util.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// QFont takes whole pixel sizes only, but point sizes with a fraction. Whole sizes stay pixel sizes
// (independent of the screen's DPI); a fractional one such as 16 x 0.7 = 11.2 becomes the point
// size that gives exactly that many pixels at the logical DPI Qt resolves fonts with.
bool isWhole(double size) {
    return size == std::floor(size);
}

double pointSizeFor(double pixels) {
    return pixels * 72.0 / TextStyle::logicalDpi();
}

}  // namespace

int TextStyle::logicalDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        return 96;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            return qRound(screen->logicalDotsPerInchY());
        }
    }
    return 96;
}

double TextStyle::fontPixelSize(const QFont& font) {
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    return font.pointSizeF() * logicalDpi() / 72.0;
}

void TextStyle::setFontPixelSize(QFont& font, double pixels) {
    const double size = std::max(1.0, pixels);
    if (isWhole(size)) {
        font.setPixelSize(int(size));
    } else {
        font.setPointSizeF(pointSizeFor(size));
    }
}

QFont TextStyle::font() const {
    QFont result;
    if (!fontFamily.isEmpty()) {
        result.setFamilies({fontFamily});
    }
    setFontPixelSize(result, fontSize);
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
    const double size = std::max(1.0, fontSize);
    const QString fontSizeCss = isWhole(size) ? QStringLiteral("%1px").arg(int(size))
                                              : QStringLiteral("%1pt").arg(pointSizeFor(size), 0, 'g', 12);
    QString css = QStringLiteral("font-size: %1; font-weight: %2;").arg(fontSizeCss).arg(int(fontWeight));
    if (!fontFamily.isEmpty()) {
        css += QStringLiteral(" font-family: \"%1\";").arg(fontFamily);
    }
    return css;
}
