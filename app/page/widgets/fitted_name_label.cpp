/*
 * Shows a name on one line at the largest size that fits a given width, by refitting the font,
 * eliding the text and fixing the label's width together.
 */
#include "app/page/widgets/fitted_name_label.h"

#include "common/utils/theme/text_style.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

FittedNameLabel::FittedNameLabel(QString name, const QColor& colour, double pixelSize, QWidget* parent)
    : QLabel(parent), _name(std::move(name)), _pixelSize(pixelSize), _fitted(pixelSize) {
    setAccessibleName(_name);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    // Starts with no real limit, so the name keeps its full size until a caller narrows it.
    fitWithin(QWIDGETSIZE_MAX);
}

void FittedNameLabel::fitWithin(int most) {
    QFont font = this->font();
    // Each fit starts from the requested size, not from the font the last fit left behind, so a
    // name shrunk for a narrow place can grow again.
    TextStyle::setFontPixelSize(font, _pixelSize);
    _fit.fit(font, _name, most);
    _fitted = _fit.pixelSize();
    setFont(_fit.font());
    const QFontMetrics metrics(_fit.font());
    const int width = std::min(metrics.horizontalAdvance(_name) + 1, most);
    setText(metrics.elidedText(_name, Qt::ElideRight, width));
    // A negative limit ends as a width of zero.
    setFixedWidth(std::max(0, width));
}
