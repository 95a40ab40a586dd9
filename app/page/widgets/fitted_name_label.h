#pragma once

#include "common/ui/style/fitted_text.h"

#include <QColor>
#include <QLabel>
#include <QString>

// A member's name on one line: `pixelSize` px, shrinking down to 4 px until it fits its greatest
// width, cut with an ellipsis only past that. The chips of the charge detail and the export page
// show names through it.
class FittedNameLabel : public QLabel {
public:
    FittedNameLabel(QString name, const QColor& colour, double pixelSize = 13, QWidget* parent = nullptr);

    // Fits the name within `most` pixels (at most as wide as the name needs).
    void fitWithin(int most);

    const QString& name() const { return _name; }
    double fittedPixelSize() const { return _fitted; }

private:
    QString _name;
    double _pixelSize;
    double _fitted;
    FittedText _fit{4};
};
