/*
 * Paints a rounded box in layers: the fill, then the border, then the bottom line. The setters
 * only store a value and ask for a repaint; palette names become colours during painting.
 */
#include "common/ui/style/kit_panel.h"

#include "common/ui/style/kit_style.h"

#include <QPainter>
#include <QPainterPath>

KitPanel::KitPanel(std::optional<PaletteColor> fill, double radius, QWidget* parent)
    : QWidget(parent), _fill(fill), _radius(radius) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void KitPanel::setFill(std::optional<PaletteColor> fill) {
    _fill = fill;
    // An own colour wins in fillColor, so one set earlier would hide the new palette fill.
    _fillColor.reset();
    update();
}

void KitPanel::setFillColor(std::optional<QColor> colour) {
    _fillColor = colour;
    update();
}

void KitPanel::setRadius(double radius) {
    _radius = radius;
    update();
}

void KitPanel::setBorder(std::optional<PaletteColor> border) {
    _border = border;
    update();
}

void KitPanel::setBottomLine(std::optional<PaletteColor> line) {
    _bottomLine = line;
    update();
}

QColor KitPanel::fillColor() const {
    if (_fillColor) {
        return *_fillColor;
    }
    return _fill ? KitStyle::color(*_fill) : QColor(Qt::transparent);
}

void KitPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fillColor();
    QRectF box = QRectF(rect());
    if (_border) {
        // A one-pixel pen straddles its path: in a 100 pixel wide panel the path runs from 0.5 to
        // 99.5, which keeps the whole border inside the widget.
        box.adjust(0.5, 0.5, -0.5, -0.5);
    }
    QPainterPath path;
    path.addRoundedRect(box, _radius, _radius);
    if (fill.alpha() > 0) {
        painter.fillPath(path, fill);
    }
    if (_border) {
        painter.setPen(QPen(KitStyle::color(*_border), 1));
        painter.drawPath(path);
    }
    if (_bottomLine) {
        // Unsmoothed, the line fills exactly the last pixel row, at full width whatever the
        // radius.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(0, height() - 1, width(), 1), KitStyle::color(*_bottomLine));
    }
}
