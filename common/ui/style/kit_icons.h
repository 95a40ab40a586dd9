#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

class QPainter;
class QRectF;

// The glyphs of the Material Design icon font the kit draws, as compiled names (a misspelt icon is a
// compile error); each is the font's glyph of the same name.
#define QB_KIT_GLYPHS(X)      \
    X(close)                  \
    X(check)                  \
    X(check_circle)           \
    X(radio_button_unchecked) \
    X(check_box)              \
    X(check_box_outline_blank) \
    X(cancel)                 \
    X(visibility)             \
    X(visibility_off)         \
    X(expand_less)            \
    X(expand_more)            \
    X(arrow_back_ios)         \
    X(ad_units)               \
    X(wb_sunny)               \
    X(mode_night)             \
    X(camera_alt)             \
    X(picture_in_picture_alt) \
    X(inbox)                  \
    X(cloud_off)

#define QB_KIT_GLYPH_VALUE(name) name,
enum class KitGlyph { QB_KIT_GLYPHS(QB_KIT_GLYPH_VALUE) };
#undef QB_KIT_GLYPH_VALUE

// Draws the kit's glyph icons with the Material icon font of the icons area. Without the font
// nothing is drawn (the icons area logs that once).
class KitIcons {
public:
    // The font's name of the glyph ("check_circle").
    static QString name(KitGlyph glyph);
    // The glyph as text in the icon font.
    static QString text(KitGlyph glyph);
    // Draws `glyph` centred in `box`, `size` pixels high, in `color`.
    static void paint(QPainter& painter, KitGlyph glyph, const QRectF& box, double size, const QColor& color);
    // The glyph on a transparent square of `size` logical pixels.
    static QPixmap pixmap(KitGlyph glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);
};
