/*
 * Styles widgets in two ways. A named theme look becomes a dynamic property that the application's
 * style sheet selects on, and setStyleProperty polishes the widget again so the change shows. A
 * look of the widget's own is written out as style sheet text and set on the widget through
 * setSheetIfChanged, which skips equal text. setLook, setSliderLook and setSeeThrough all fill the
 * same style sheet of a widget, so a later call replaces what an earlier one set.
 */
#include "common/ui/widget_style/widget_style.h"

#include "common/utils/theme/color_util.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace {

// A widget with a look of its own carries a key that only its own sheet selects on.
constexpr const char* kOwnLookProperty = "ownLook";

void setStyleProperty(QWidget* widget, const char* property, QLatin1StringView name) {
    if (!widget) {
        return;
    }
    widget->setProperty(property, QString(name));
    // A widget polished already keeps its old look until it is polished again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // Unpolishing first drops what the style set up for the old value; polishing then matches
        // the rules against the new one.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// Qt re-polishes the widget and every view under it on each set, even of the same sheet.
void setSheetIfChanged(QWidget* widget, const QString& sheet) {
    if (widget != nullptr && widget->styleSheet() != sheet) {
        widget->setStyleSheet(sheet);
    }
}

// QColor::name() writes "#rrggbb" and would lose the alpha, so it serves opaque colours alone: red
// at alpha 128 would otherwise come out as the solid "#ff0000".
QString lookColour(const QColor& colour) {
    return colour.alpha() == 255 ? colour.name() : ColorUtil::cssColor(colour);
}

// Style sheets list margins as top, right, bottom, left, while QMargins is built from left, top,
// right, bottom: QMargins(1, 2, 3, 4) gives "2px 3px 4px 1px".
QString lookMargins(const QMargins& margins) {
    return QStringLiteral("%1px %2px %3px %4px")
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom())
        .arg(margins.left());
}

// The declarations of the look's resting state.
QString lookDeclarations(const WidgetLook& look) {
    QStringList parts;
    if (look.text) {
        parts << QStringLiteral("color: %1;").arg(lookColour(*look.text));
    }
    if (look.background) {
        parts << QStringLiteral("background: %1;").arg(lookColour(*look.background));
    }
    // The order of the three border parts matters, because a later declaration overrides an
    // earlier one. A look with `borderless` and `border` gets the border, and one with `border`
    // and `underline` has one-pixel sides and top with the underline at the bottom.
    if (look.borderless) {
        parts << QStringLiteral("border: none;");
    }
    if (look.border) {
        parts << QStringLiteral("border: 1px solid %1;").arg(lookColour(*look.border));
    }
    if (look.underline) {
        parts << QStringLiteral("border-bottom: %1px solid %2;").arg(look.underlineWidth).arg(lookColour(*look.underline));
    }
    if (look.radius > 0) {
        if (look.rounded == WidgetLook::Corners::left) {
            parts << QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;").arg(look.radius);
        } else {
            parts << QStringLiteral("border-radius: %1px;").arg(look.radius);
        }
    }
    if (look.fontPixelSize) {
        parts << QStringLiteral("font-size: %1px;").arg(*look.fontPixelSize);
    }
    // Three cases: unset writes nothing and leaves the weight to the theme, while false writes
    // "normal" and so undoes a bold theme style.
    if (look.bold) {
        parts << (*look.bold ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;"));
    }
    if (look.padding) {
        parts << QStringLiteral("padding: %1;").arg(lookMargins(*look.padding));
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

void WidgetStyle::setTextStyle(QWidget* widget, TextStyleName style) {
    setStyleProperty(widget, StyleProperty::textStyle, styleName(style));
}

void WidgetStyle::setLayerStyle(QWidget* widget, LayerStyleName style) {
    setStyleProperty(widget, StyleProperty::layerStyle, styleName(style));
}

void WidgetStyle::setBackground(QWidget* widget, PaletteColor colour) {
    setStyleProperty(widget, StyleProperty::background, styleName(colour));
}

void WidgetStyle::setFieldDecoration(QLineEdit* field, FieldDecorationName look) {
    setStyleProperty(field, StyleProperty::fieldDecoration, styleName(look));
}

void WidgetStyle::setLook(QWidget* widget, const WidgetLook& look) {
    if (widget == nullptr) {
        return;
    }
    // A sheet's rules reach every widget under its owner; a selector on a value only this widget
    // carries keeps the look to the widget itself.
    const QString key = QString::number(quintptr(widget), 16);
    // The key is the widget's address in hex, so it stays the same for the widget's life and is
    // written once. It must be in place before the sheet is set, or the selector would match
    // nothing.
    if (widget->property(kOwnLookProperty).toString() != key) {
        widget->setProperty(kOwnLookProperty, key);
    }
    const QString selector = QStringLiteral("*[%1=\"%2\"]").arg(QLatin1String(kOwnLookProperty), key);
    QString sheet = QStringLiteral("%1 { %2 }").arg(selector, lookDeclarations(look));
    if (look.hoverBackground) {
        sheet += QStringLiteral(" %1:hover { background: %2; }").arg(selector, lookColour(*look.hoverBackground));
    }
    // Changes the colour of all four sides, an underline included, but not their width or line
    // style; those have to come from the resting look or the theme.
    if (look.focusBorder) {
        sheet += QStringLiteral(" %1:focus { border-color: %2; }").arg(selector, lookColour(*look.focusBorder));
    }
    setSheetIfChanged(widget, sheet);
}

// The sizes depend on each other. The handle is 18 pixels plus a 1-pixel border on both sides, 20
// in all, so a radius of 10 makes it round. The -8 margins let it stand out of the 4-pixel groove:
// 4 + 8 + 8 = 20.
void WidgetStyle::setSliderLook(QSlider* slider, const SliderLook& look) {
    setSheetIfChanged(
        slider, QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                               "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                               "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -8px 0;"
                               " border-radius: 10px; background: %3; border: 1px solid %1; }")
                    .arg(lookColour(look.fill), lookColour(look.groove), lookColour(look.handle)));
}

// The child selector reaches the content two levels down, under the viewport, so ordinary widgets
// inside the content keep their own backgrounds.
void WidgetStyle::setSeeThrough(QScrollArea* area) {
    setSheetIfChanged(area, QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}
