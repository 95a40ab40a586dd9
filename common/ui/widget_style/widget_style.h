#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/layer_styles.h"
#include "common/utils/theme/text_styles.h"

class QLineEdit;
class QWidget;

// Gives a widget one of the theme's looks by compiled name. The application style sheet (AppTheme)
// styles widgets by these properties, so a widget follows every theme change without being rebuilt.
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
};
