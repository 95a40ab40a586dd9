/*
 * Builds one style sheet for the bar, with the CSS property names swapped by its orientation, and
 * sets it in place of any sheet the bar had before.
 */
#include "common/ui/views/thin_scroll_bar.h"

#include <QScrollBar>

void ThinScrollBar::apply(QScrollBar* bar, const QColor& handle) {
    const bool horizontal = bar->orientation() == Qt::Horizontal;
    const QString side = horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
    const QString thickness = horizontal ? QStringLiteral("height") : QStringLiteral("width");
    const QString length = horizontal ? QStringLiteral("width") : QStringLiteral("height");
    // The radius is half of kThickness, 4 / 2 = 2 px, which rounds the ends fully. HexArgb keeps
    // the handle's alpha, which the plain colour name would drop.
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:%1{%2:%4px;background:transparent;margin:0;}"
                       "QScrollBar::handle:%1{background:%5;border-radius:%6px;min-%3:24px;}"
                       "QScrollBar::add-line:%1,QScrollBar::sub-line:%1{%3:0;}"
                       "QScrollBar::add-page:%1,QScrollBar::sub-page:%1{background:transparent;}")
            .arg(side, thickness, length, QString::number(kThickness), handle.name(QColor::HexArgb),
                 QString::number(kThickness / 2)));
}
