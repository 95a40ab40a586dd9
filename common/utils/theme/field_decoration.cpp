/*
 * Turns a field look into numbers and style-sheet text. The height comes from the hint font and
 * the padding, the drawn radius is capped by that height, and styleSheet writes the capped radius,
 * so a change to font or padding can also change the corners.
 */
#include "common/utils/theme/field_decoration.h"

#include "common/utils/theme/color_util.h"

#include <QFontMetrics>

#include <cmath>

int FieldDecoration::fieldHeight() const {
    // QLineEdit keeps one pixel above and below the text line, and a line of at least 14 pixels.
    const int line = std::max(QFontMetrics(hintStyle.font()).height(), 14) + 2;
    return line + contentPadding.top() + contentPadding.bottom();
}

double FieldDecoration::effectiveRadius() const {
    // With a 17 pixel font line and 10 pixels of padding above and below, the height is 17 + 2 +
    // 20 = 39, so a radius of 100 is drawn as 19.
    return std::min(borderRadius, std::floor(fieldHeight() / 2.0));
}

QString FieldDecoration::styleSheet(const QString& selector) const {
    const QString fill = ColorUtil::cssColor(fillColor);
    // Each arg call fills the lowest placeholder left, so the calls must keep the template's
    // order; padding runs top, right, bottom, left, unlike QMargins.
    QString css = QStringLiteral(
                      "%1 { background-color: %2; border: none; border-radius: %3px; "
                      "padding: %4px %5px %6px %7px; %8 }")
                      .arg(selector, fill)
                      .arg(effectiveRadius())
                      .arg(contentPadding.top())
                      .arg(contentPadding.right())
                      .arg(contentPadding.bottom())
                      .arg(contentPadding.left())
                      .arg(hintStyle.fontStyleSheet());
    const auto overlayRule = [&](const char* state, const std::optional<QColor>& overlay) {
        if (!overlay) {
            return QString();
        }
        // A transparent overlay keeps the plain fill: no highlight at all.
        const QColor shown = overlay->alpha() == 0 ? fillColor : *overlay;
        return QStringLiteral(" %1:%2 { background-color: %3; border: none; }")
            .arg(selector, QLatin1String(state), ColorUtil::cssColor(shown));
    };
    // Hover comes after focus: both rules weigh the same, so the later one wins on a focused field
    // under the mouse.
    css += overlayRule("focus", focusColor);
    css += overlayRule("hover", hoverColor);
    return css;
}
