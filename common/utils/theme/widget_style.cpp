/*
 * Writes style names into dynamic properties that the application style sheet selects on, and
 * polishes widgets again where needed so that a changed name shows.
 */
#include "common/utils/theme/widget_style.h"

#include <QLineEdit>
#include <QStyle>
#include <QWidget>

namespace {

void setStyleProperty(QWidget* widget, const char* property, QLatin1StringView name) {
    if (!widget) {
        return;
    }
    // Set before the polishing below, which matches selectors against the property's current
    // value. A widget not polished yet picks the name up at its first polish, so it needs nothing
    // more.
    widget->setProperty(property, QString(name));
    // A widget polished already keeps its old look until it is polished again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

}  // namespace

void WidgetStyle::setTextStyle(QWidget* widget, TextStyleName style) {
    setStyleProperty(widget, kTextStyleProperty, styleName(style));
}

void WidgetStyle::setLayerStyle(QWidget* widget, LayerStyleName style) {
    setStyleProperty(widget, kLayerStyleProperty, styleName(style));
}

void WidgetStyle::setBackground(QWidget* widget, PaletteColor colour) {
    setStyleProperty(widget, kBackgroundProperty, styleName(colour));
}

void WidgetStyle::setFieldDecoration(QLineEdit* field, FieldDecorationName look) {
    setStyleProperty(field, kFieldDecorationProperty, styleName(look));
}
