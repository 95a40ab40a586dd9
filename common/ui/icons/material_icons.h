#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>

// Glyph icons of the Material Design icon font, named as the font names them ("home", "wb_sunny").
// The font comes from the system's font package and is registered with Qt once, on first use; the
// name table is read from the package's code-point list when it is there, else a compiled table of
// the names the application uses serves. Without the font every call answers empty, never fails.
// UI thread only (fonts need the application object).
class MaterialIcons {
public:
    // Where the system's font package puts the font and its code-point list.
    static QString fontPath();
    static QString codePointsPath();

    // True once the font is registered; the first call tries to register it.
    static bool isAvailable();
    // The icon font at the given size in pixels (the family is empty when the font is missing).
    static QFont font(int pixelSize);
    // The glyph of an icon as text in the icon font; empty for a name the table does not know.
    static QString glyph(const QString& name);
    // The icon drawn in one colour on a transparent square of `size` logical pixels, for a screen
    // of the given device pixel ratio; a null pixmap for an unknown name or a missing font.
    static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

    // The name table: read from the package's list ("name": hex, one a line) or the compiled one.
    static QHash<QString, char32_t> parseCodePoints(const QByteArray& text);
    static const QHash<QString, char32_t>& builtInCodePoints();
};
