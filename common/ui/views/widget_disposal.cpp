/*
 * Hides and detaches a widget at once, then queues its deletion; null is ignored.
 */
#include "common/ui/views/widget_disposal.h"

#include <QWidget>

void disposeLater(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
