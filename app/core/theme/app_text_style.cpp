#include "app/core/theme/app_text_style.h"

#include <QWidget>

QFont AppTextStyle::font() const {
    QFont result = TextStyle::font();
    result.setStrikeOut(lineThrough);
    return result;
}

QString AppTextStyle::styleSheet() const {
    QString css = TextStyle::styleSheet();
    if (lineThrough) {
        css += QStringLiteral(" text-decoration: line-through;");
    }
    return css;
}

void AppTextStyle::applyTo(QWidget* widget) const {
    if (widget == nullptr) {
        return;
    }
    // The sheet carries the whole look; polishing applies its font to the widget at once, so that
    // text measured before the widget shows measures right.
    setStyleSheetIfChanged(widget, styleSheet());
    widget->ensurePolished();
}

void setStyleSheetIfChanged(QWidget* widget, const QString& sheet) {
    if (widget != nullptr && widget->styleSheet() != sheet) {
        widget->setStyleSheet(sheet);
    }
}
