#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/layer_styles.h"
#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QMargins>

#include <optional>

class QLineEdit;
class QScrollArea;
class QSlider;
class QWidget;

// A look of a widget's own, beyond the theme's named styles: colours the screen picks from its own
// palette, a border or an underline, corners, font size and weight, padding, and the hover and focus
// changes. Parts left unset keep what the widget has from the theme. Screens set it again when their
// colours change (a theme change), as they do for every other look.
struct WidgetLook {
    enum class Corners { all, left };

    std::optional<QColor> text;
    std::optional<QColor> background;
    // A one-pixel border in this colour; `borderless` takes the native frame away.
    std::optional<QColor> border;
    bool borderless = false;
    // A line under the widget only (tabs), `underlineWidth` high.
    std::optional<QColor> underline;
    int underlineWidth = 2;
    int radius = 0;
    Corners rounded = Corners::all;
    std::optional<int> fontPixelSize;
    std::optional<bool> bold;
    std::optional<QMargins> padding;
    // The background under the pointer, the border while the widget has the focus.
    std::optional<QColor> hoverBackground;
    std::optional<QColor> focusBorder;

    bool operator==(const WidgetLook&) const = default;
};

// A horizontal slider: the groove, the part of it before the handle, and the round handle (with a
// border in the `fill` colour).
struct SliderLook {
    QColor groove;
    QColor fill;
    QColor handle;

    bool operator==(const SliderLook&) const = default;
};

// Gives a widget one of the theme's looks by compiled name. The application style sheet (AppTheme)
// styles widgets by these properties, so a widget follows every theme change without being rebuilt.
// Looks of a widget's own are typed too (WidgetLook); only the kit turns them into style sheets.
class WidgetStyle {
public:
    // Font and text colour.
    static void setTextStyle(QWidget* widget, TextStyleName style);
    // A gradient as the background.
    static void setLayerStyle(QWidget* widget, LayerStyleName style);
    // A palette colour as the background (a plain QWidget also needs Qt::WA_StyledBackground).
    static void setBackground(QWidget* widget, PaletteColor colour);
    // One of the rounded field looks, without leading or trailing controls.
    static void setFieldDecoration(QLineEdit* field, FieldDecorationName look);

    // The widget's own look (the widget alone: the widgets inside it keep theirs). Setting the look
    // it has already costs nothing: Qt re-polishes a widget and everything under it on every change.
    static void setLook(QWidget* widget, const WidgetLook& look);
    static void setSliderLook(QSlider* slider, const SliderLook& look);
    // The scroll area and its content show what lies under them.
    static void setSeeThrough(QScrollArea* area);
};
