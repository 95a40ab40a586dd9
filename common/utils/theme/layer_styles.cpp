/*
 * Builds the theme's gradients and field looks from palette colours and the hint text style.
 * Colours and hint style come through _palette and _hintStyle, which ask the bound theme at each
 * call, so a result is a snapshot and has to be fetched again after a theme change. The by-name
 * readers are generated from the lists in the header and forward to the individual ones.
 */
#include "common/utils/theme/layer_styles.h"

#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/color_util.h"

namespace {

QLinearGradient horizontal(const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, 0, 1, 0);
    // Makes the coordinates fractions of the filled box, so 0 to 1 spans its full width; without
    // it the gradient would be one pixel wide.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

}  // namespace

// Until _bindLayerTheme has been given a theme, the light palette answers, so the readers also
// work on an unbound object.
const ColorPaletteBase& LayerStyles::_palette() const {
    return _theme ? _theme->colorPalette() : ColorPalette::lightPalette();
}

TextStyle LayerStyles::_hintStyle() const {
    return _theme ? _theme->f_14_black20() : TextStyles().f_14_black20();
}

// Defines one reader per list row by pasting the palette names in as calls: l_gd1_yellow runs from
// c_gd1_yellow1() to c_gd1_yellow2().
#define QB_LAYER_GRADIENT_DEFINE(name, from, to) \
    QLinearGradient LayerStyles::name() const { return horizontal(_palette().from(), _palette().to()); }
QB_LAYER_GRADIENTS(QB_LAYER_GRADIENT_DEFINE)
#undef QB_LAYER_GRADIENT_DEFINE

QLinearGradient LayerStyles::layerStyle(LayerStyleName name) const {
    switch (name) {
#define QB_LAYER_GRADIENT_CASE(gradient, from, to) \
    case LayerStyleName::gradient:                 \
        return gradient();
        QB_LAYER_GRADIENTS(QB_LAYER_GRADIENT_CASE)
#undef QB_LAYER_GRADIENT_CASE
    }
    // Only a value outside the enum gets this far.
    return l_gd1_yellow();
}

FieldDecoration LayerStyles::fieldDecoration(FieldDecorationName name) const {
    switch (name) {
// The list entry is pasted onto decoration_, so each new entry needs a method of that name that
// can be called without arguments.
#define QB_FIELD_DECORATION_CASE(look)  \
    case FieldDecorationName::look:     \
        return decoration_##look();
        QB_FIELD_DECORATIONS(QB_FIELD_DECORATION_CASE)
#undef QB_FIELD_DECORATION_CASE
    }
    return decoration_circularRound();
}

FieldDecoration LayerStyles::decoration_circularRound(std::optional<TextStyle> hintStyle,
                                                      const QString& hintText,
                                                      std::optional<TextStyle> labelStyle,
                                                      const QString& labelText) const {
    FieldDecoration decoration;
    decoration.fillColor = _palette().c_grayF0();
    // Larger than half of any usual field height on purpose of the pill shape:
    // FieldDecoration::effectiveRadius cuts it to half the real height when drawn.
    decoration.borderRadius = 100;
    decoration.contentPadding = QMargins(20, 10, 20, 10);
    decoration.hintStyle = hintStyle.value_or(_hintStyle());
    decoration.hintText = hintText;
    // The label style is always set here, even with an empty label text, whereas
    // decoration_circularRound1 leaves it unset.
    decoration.labelStyle = labelStyle.value_or(_hintStyle());
    decoration.labelText = labelText;
    return decoration;
}

FieldDecoration LayerStyles::decoration_circularRound1(std::optional<double> borderRadius,
                                                       std::optional<QMargins> contentPadding,
                                                       std::optional<QColor> fillColor,
                                                       const QString& hintText) const {
    FieldDecoration decoration;
    decoration.fillColor = fillColor.value_or(_palette().c_grayF0());
    decoration.borderRadius = borderRadius.value_or(20);
    decoration.contentPadding = contentPadding.value_or(QMargins(20, 10, 10, 10));
    decoration.hintStyle = _hintStyle();
    decoration.hintText = hintText;
    // Transparent is not the same as unset: styleSheet then writes focus and hover rules that
    // repeat the fill colour, while an unset colour writes no rule at all.
    decoration.focusColor = QColor(Qt::transparent);
    decoration.hoverColor = QColor(Qt::transparent);
    return decoration;
}

// The light l_gd1_yellow becomes "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 233, 0,
// 255), stop:1 rgba(254, 206, 0, 255))". The coordinate mode is not written out, so the gradient
// must already use box fractions, as those from horizontal() do.
QString LayerStyles::gradientCss(const QLinearGradient& gradient) {
    QString css = QStringLiteral("qlineargradient(x1:%1, y1:%2, x2:%3, y2:%4")
                      .arg(gradient.start().x())
                      .arg(gradient.start().y())
                      .arg(gradient.finalStop().x())
                      .arg(gradient.finalStop().y());
    for (const QGradientStop& stop : gradient.stops()) {
        css += QStringLiteral(", stop:%1 %2").arg(stop.first).arg(ColorUtil::cssColor(stop.second));
    }
    return css + QLatin1Char(')');
}
