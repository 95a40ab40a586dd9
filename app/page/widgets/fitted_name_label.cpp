#include "app/page/widgets/fitted_name_label.h"

#include "common/utils/theme/text_style.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

FittedNameLabel::FittedNameLabel(QString name, const QColor& colour, double pixelSize, QWidget* parent)
    : QLabel(parent), _name(std::move(name)), _pixelSize(pixelSize), _fitted(pixelSize) {
    setAccessibleName(_name);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    fitWithin(QWIDGETSIZE_MAX);
}

void FittedNameLabel::fitWithin(int most) {
    QFont font = this->font();
    double size = _pixelSize;
    TextStyle::setFontPixelSize(font, size);
    while (size > 4 && QFontMetricsF(font).horizontalAdvance(_name) > most) {
        size = std::max(4.0, size - 0.5);
        TextStyle::setFontPixelSize(font, size);
    }
    _fitted = size;
    setFont(font);
    const QFontMetrics metrics(font);
    const int width = std::min(metrics.horizontalAdvance(_name) + 1, most);
    setText(metrics.elidedText(_name, Qt::ElideRight, width));
    setFixedWidth(std::max(0, width));
}
