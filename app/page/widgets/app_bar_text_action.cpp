/*
 * Makes a flat tool button for an app bar and gives it its look through WidgetStyle.
 */
#include "app/page/widgets/app_bar_text_action.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/widget_style/widget_style.h"

#include <QToolButton>

QToolButton* buildAppBarTextAction(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The green is taken from the parent's theme once, while building, and handed over as a plain
    // colour.
    WidgetStyle::setLook(button, {.text = getAppThemeExt(parent).green,
                                  .borderless = true,
                                  .fontPixelSize = 15,
                                  .padding = QMargins(16, 0, 16, 0)});
    return button;
}
