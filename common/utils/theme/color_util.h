#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// One entry of the CSS named colour table: the value as six lower-case hex digits and its name
// ("Aqua/Cyan" where several names share the value).
struct NamedColor {
    QString hex;
    QString name;
};

// Colours from RGB values, opacities and texts (hexadecimal, decimal or a CSS colour name).
// Colours are 32-bit ARGB; a text that names no colour gives std::nullopt.
class ColorUtil {
public:
    // `rgb`'s low 24 bits with alpha = floor(percent * 255 / 100): 80 % gives CC, 12 % gives 1E.
    static QColor opacityColor(quint32 rgb, int percent);
    // Above 0xFFFFFF the value is ARGB; otherwise an RGB value made opaque.
    static QColor colorFromInt(qint64 value);
    // Drops one leading "#", then one leading "0x", then every other "#" and "0x", and reads the rest
    // as hexadecimal.
    static std::optional<QColor> colorFromHex(const QString& text);
    // "#..." or "0x..." as hexadecimal; else decimal, and failing that hexadecimal; else a colour name.
    static std::optional<QColor> parse(const QString& text);
    // The table entry whose whole name equals `name`, ignoring case ("aqua/cyan", not "aqua").
    static std::optional<QColor> colorByName(const QString& name);

    // The relative luminance of `colour` (its alpha left aside): 0 for black, 1 for white.
    static double relativeLuminance(const QColor& colour);

    // `colour` as a style-sheet value, alpha included: "rgba(0, 0, 0, 204)".
    static QString cssColor(const QColor& colour);

    // The 139 distinct CSS named colours in alphabetical order of their first name; the charts take
    // their series colours in this order.
    static const std::vector<NamedColor>& namedColorTable();

private:
    static QHash<QString, QColor> _nameToColour;
};
