/*
 * Turns numbers and texts into QColor values and colours back into style-sheet text or a
 * luminance. Text goes through parse, which picks a reading by prefix and then tries decimal,
 * hexadecimal and name in that order. Both number readings end in colorFromInt, which decides
 * between RGB and ARGB. Name look-ups share one cache that fills as names are found.
 */
#include "common/utils/theme/color_util.h"

#include <cmath>
#include <limits>

// Keyed by lower-case name, so differently cased spellings share one entry; names that are not
// found are not stored.
QHash<QString, QColor> ColorUtil::_nameToColour;

namespace {

// Whole-text integer in `base` (10 or 16) with an optional sign; nothing else is accepted, so "0x10"
// or "1 0" do not read.
std::optional<qint64> readInteger(const QString& text, int base) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Catches both an empty text and a lone sign, which would otherwise read as 0.
    if (i == text.size()) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (base == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (base == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        // Tests before multiplying, since an unsigned overflow would wrap silently to a wrong but
        // plausible number.
        if (value > (std::numeric_limits<quint64>::max() - digit) / base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    // The negative range reaches one further than the positive one, so -9223372036854775808 is
    // accepted while the same digits without the sign are not.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (value > limit) {
        return std::nullopt;
    }
    // Subtracting while still unsigned keeps the smallest qint64 in reach; negating it as a signed
    // value would overflow.
    return negative ? qint64(0 - value) : qint64(value);
}

}  // namespace

// The integer division rounds down: 50 percent is 12750 / 100, which gives alpha 127. The mask on
// rgb keeps stray high bits out of the alpha.
QColor ColorUtil::opacityColor(quint32 rgb, int percent) {
    const quint32 alpha = quint32(percent * 255 / 100) & 0xFFu;
    return QColor::fromRgba((alpha << 24) | (rgb & 0xFFFFFFu));
}

// The size of the number decides, not how many digits were written: 0x80FF0000 is half-transparent
// red, while 0x00FF0000 is not above the limit and becomes opaque red.
QColor ColorUtil::colorFromInt(qint64 value) {
    if (value > 0xFFFFFF) {
        return QColor::fromRgba(quint32(value & 0xFFFFFFFF));
    }
    return QColor::fromRgba(0xFF000000u | (quint32(value) & 0xFFFFFFu));
}

std::optional<QColor> ColorUtil::colorFromHex(const QString& text) {
    QString digits = text;
    if (digits.startsWith(u'#')) {
        digits.remove(0, 1);
    }
    if (digits.startsWith(QStringLiteral("0x"))) {
        digits.remove(0, 2);
    }
    digits.remove(u'#');
    digits.remove(QStringLiteral("0x"));
    const auto value = readInteger(digits, 16);
    if (!value) {
        return std::nullopt;
    }
    return colorFromInt(*value);
}

std::optional<QColor> ColorUtil::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (trimmed.startsWith(u'#') || trimmed.startsWith(QStringLiteral("0x"))) {
        return colorFromHex(trimmed);
    }
    // Decimal first: "008000" is the number 8000, not green.
    if (const auto value = readInteger(trimmed, 10)) {
        return colorFromInt(*value);
    }
    // Reached by texts such as "ff8800", which fail as decimal at the first letter. A name like
    // "red" fails here too, at the "r", and goes on to the name look-up.
    if (const auto value = readInteger(trimmed, 16)) {
        return colorFromInt(*value);
    }
    return colorByName(trimmed);
}

std::optional<QColor> ColorUtil::colorByName(const QString& name) {
    const QString key = name.toLower();
    if (const auto it = _nameToColour.constFind(key); it != _nameToColour.constEnd()) {
        return *it;
    }
    // Scans the whole table in order, so the cost falls on the first look-up of a name and on each
    // look-up of an unknown one.
    for (const NamedColor& entry : namedColorTable()) {
        if (entry.name.toLower() == key) {
            const QColor colour = QColor::fromRgba(0xFF000000u | entry.hex.toUInt(nullptr, 16));
            _nameToColour.insert(key, colour);
            return colour;
        }
    }
    return std::nullopt;
}

QString ColorUtil::cssColor(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

double ColorUtil::relativeLuminance(const QColor& colour) {
    // Undoes the sRGB gamma for one channel in the range 0 to 1, as the WCAG formula asks: 0.5
    // becomes about 0.214. The three weights below add up to 1, so white reaches exactly the top
    // of the scale.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}
