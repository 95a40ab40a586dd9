/*
 * Builds a flat tool button for a text action, coloured with the theme's green. The colour is
 * written into the style sheet once, so a later theme change does not alter it.
 */
#include "app/utils/widgets/app_bar_text_action.h"

#include "app/core/theme/app_theme_extension.h"

#include <QToolButton>

QToolButton* buildAppBarTextAction(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0 16px;font-size:15px;color:%1;}")
                              .arg(getAppThemeExt(parent).green.name()));
    return button;
}
