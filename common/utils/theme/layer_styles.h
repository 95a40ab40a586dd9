#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/field_decoration.h"

#include <QLinearGradient>
#include <QMargins>

#include <optional>

class AppTheme;

// The theme's layer part: the two yellow gradients and the two rounded field looks of the form kit.
class LayerStyles {
public:
    virtual ~LayerStyles() = default;

    // Left edge c_gd1_yellow1 to right edge c_gd1_yellow2, across whatever box it fills.
    QLinearGradient l_gd1_yellow() const;
    // The same from c_gd2_yellow1 to c_gd2_yellow2 (half transparent).
    QLinearGradient l_gd2_yellow() const;

    // Pill-shaped form field: c_grayF0 fill, radius 100, spacing 20 left/right and 10 top/bottom;
    // hint and label in f_14_black20 unless given.
    FieldDecoration decoration_circularRound(std::optional<TextStyle> hintStyle = std::nullopt,
                                             const QString& hintText = {},
                                             std::optional<TextStyle> labelStyle = std::nullopt,
                                             const QString& labelText = {}, QWidget* leading = nullptr,
                                             QWidget* trailing = nullptr) const;
    // Rounded field base: the given fill or c_grayF0, radius 20 and spacing 20 left, 10 elsewhere
    // unless given, hint in f_14_black20, no focus or hover highlight.
    FieldDecoration decoration_circularRound1(std::optional<double> borderRadius = std::nullopt,
                                              std::optional<QMargins> contentPadding = std::nullopt,
                                              std::optional<QColor> fillColor = std::nullopt,
                                              const QString& hintText = {},
                                              QWidget* trailing = nullptr) const;

    // A gradient as a style-sheet value ("qlineargradient(...)").
    static QString gradientCss(const QLinearGradient& gradient);

protected:
    void _bindLayerTheme(const AppTheme* theme) { _theme = theme; }

private:
    const ColorPaletteBase& _palette() const;
    TextStyle _hintStyle() const;

    const AppTheme* _theme = nullptr;
};
