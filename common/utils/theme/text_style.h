#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// A text look: colour, size in logical pixels, weight, optional line height (a multiple of the size)
// and the shared font family.
struct TextStyle {
    QColor color;
    double fontSize = 14;
    QFont::Weight fontWeight = QFont::Normal;
    std::optional<double> height;
    QString fontFamily;

    // The font at exactly `fontSize` pixels, a fractional size included.
    QFont font() const;
    // The line height in pixels when the style has one of its own.
    std::optional<double> lineHeightPx() const;
    // The style as style-sheet declarations (no selector).
    QString styleSheet() const;
    // Only the font part of those declarations: size, weight and family.
    QString fontStyleSheet() const;

    bool operator==(const TextStyle&) const = default;

    // The size in pixels a font asks for, whether it was given in pixels or in points.
    static double fontPixelSize(const QFont& font);
    // Sets the font to `pixels` logical pixels, a fractional size included (QFont takes whole pixel
    // sizes only; a fraction goes in as the point size giving those pixels). The one place sizes
    // become points.
    static void setFontPixelSize(QFont& font, double pixels);
    // The logical DPI fonts are resolved with: the primary screen's, 96 without one.
    static int logicalDpi();
};
