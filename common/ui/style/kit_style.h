#pragma once

#include "common/ui/widget_style/widget_style.h"
#include "common/utils/theme/app_theme.h"

#include <QColor>
#include <QFont>

class QPainter;
class QPainterPath;
class QPointF;
class QRectF;

// The kit's views read their colours and text styles here at paint time: from the registered
// AppTheme (the brightness in force), or the light palette when none is registered (headless tests).
class KitStyle {
public:
    // The registered theme, or nullptr.
    static AppTheme* theme();
    static const ColorPaletteBase& palette();
    static QColor color(PaletteColor name);
    static TextStyle text(TextStyleName name);
    static bool isDark();
    // The gradients and field looks of the theme in force.
    static const LayerStyles& layers();

    // The press (or hover) feedback laid over a control: the text colour at low strength, so it
    // reads on light and dark backgrounds alike.
    static QColor ink(bool pressed);
    // `text` in `rect` with the font and colour of `style`.
    static void drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text, TextStyleName style);
    // The soft shadow of `shape` moved by `offset`: about half of `color`'s strength at the moved
    // edge, fading out over `blur` pixels on either side of it (the shape drawn over it covers the
    // inside). Painted, not a graphics effect: it stays right inside a view
    // that fades (Qt cannot nest one effect in another).
    static void paintShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, double blur, const QColor& color);
};

