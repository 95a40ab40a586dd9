#include "common/ui/widget_style/widget_style.h"

#include <QLineEdit>
#include <QStyle>
#include <QWidget>

namespace {

void setStyleProperty(QWidget* widget, const char* property, QLatin1StringView name) {
    if (!widget) {
        return;
    }
    widget->setProperty(property, QString(name));
    // A widget polished already keeps its old look until it is polished again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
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
