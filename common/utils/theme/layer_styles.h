#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/field_decoration.h"
#include "common/utils/theme/style_names.h"

#include <QLinearGradient>
#include <QMargins>

#include <optional>

class AppTheme;

// The gradients: name, colour at the left edge, colour at the right edge (palette names). Each runs
// across whatever box it fills.
#define QB_LAYER_GRADIENTS(X)                     \
    X(l_gd1_yellow, c_gd1_yellow1, c_gd1_yellow2) \
    X(l_gd2_yellow, c_gd2_yellow1, c_gd2_yellow2)

// The rounded field looks of the form kit, each with its reader's defaults.
#define QB_FIELD_DECORATIONS(X) \
    X(circularRound)            \
    X(circularRound1)

QB_STYLE_NAMES(LayerStyleName, QB_LAYER_GRADIENTS)
QB_STYLE_NAMES(FieldDecorationName, QB_FIELD_DECORATIONS)

// The theme's layer part: the two yellow gradients (the second half transparent) and the two rounded
// field looks of the form kit.
class LayerStyles {
public:
    virtual ~LayerStyles() = default;

#define QB_LAYER_GRADIENT_READER(name, from, to) QLinearGradient name() const;
    QB_LAYER_GRADIENTS(QB_LAYER_GRADIENT_READER)
#undef QB_LAYER_GRADIENT_READER
    QLinearGradient layerStyle(LayerStyleName name) const;

    // Pill-shaped form field: c_grayF0 fill, radius 100, spacing 20 left/right and 10 top/bottom;
    // hint and label in f_14_black20 unless given.
    FieldDecoration decoration_circularRound(std::optional<TextStyle> hintStyle = std::nullopt,
                                             const QString& hintText = {},
                                             std::optional<TextStyle> labelStyle = std::nullopt,
                                             const QString& labelText = {}) const;
    // Rounded field base: the given fill or c_grayF0, radius 20 and spacing 20 left, 10 elsewhere
    // unless given, hint in f_14_black20, no focus or hover highlight.
    FieldDecoration decoration_circularRound1(std::optional<double> borderRadius = std::nullopt,
                                              std::optional<QMargins> contentPadding = std::nullopt,
                                              std::optional<QColor> fillColor = std::nullopt,
                                              const QString& hintText = {}) const;

    // The look with its reader's defaults.
    FieldDecoration fieldDecoration(FieldDecorationName name) const;

    // A gradient as a style-sheet value ("qlineargradient(...)").
    static QString gradientCss(const QLinearGradient& gradient);

protected:
    void _bindLayerTheme(const AppTheme* theme) { _theme = theme; }

private:
    const ColorPaletteBase& _palette() const;
    TextStyle _hintStyle() const;

    const AppTheme* _theme = nullptr;
};
