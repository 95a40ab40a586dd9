#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

class QPainter;
class QRectF;

// The glyphs of the Material Design icon font the kit draws, by the font's own names.
enum class KitGlyph : char32_t {
    close = 0xe5cd,
    check = 0xe5ca,
    check_circle = 0xe86c,
    radio_button_unchecked = 0xe836,
    cancel = 0xe5c9,
    visibility = 0xe8f4,
    visibility_off = 0xe8f5,
    expand_less = 0xe5ce,
    expand_more = 0xe5cf,
    arrow_back_ios = 0xe5e0,
    ad_units = 0xef39,
    wb_sunny = 0xe430,
    mode_night = 0xf036,
    camera_alt = 0xe3b0,
    picture_in_picture_alt = 0xe911,
    inbox = 0xe156,
    cloud_off = 0xe2c1,
    done = 0xe876,
};

// Glyph icons from the system's Material Design icon font (registered with Qt on first use). Without
// the font nothing is drawn and a warning is logged once.
class KitIcons {
public:
    static bool isAvailable();
    // The icon font at `pixelSize` pixels.
    static QFont font(int pixelSize);
    static QString text(KitGlyph glyph);
    // Draws `glyph` centred in `box`, `size` pixels high, in `color`.
    static void paint(QPainter& painter, KitGlyph glyph, const QRectF& box, double size, const QColor& color);
    // The glyph on a transparent square of `size` logical pixels.
    static QPixmap pixmap(KitGlyph glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);
};
