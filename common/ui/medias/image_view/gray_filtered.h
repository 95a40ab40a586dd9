#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>

#include <array>
#include <optional>

class QWidget;

// A 4 x 5 colour matrix, row by row (red, green, blue, alpha); the fifth column is an offset in
// 0..255. A pixel's new channel is the row's dot product with (r, g, b, a, 1).
using ColorMatrix = std::array<double, 20>;

// The dark theme's darkening: red, green and blue scaled by 0.8, alpha kept.
ColorMatrix brightnessAdjust();
// Multiplies red, green and blue by the tint's channels (/255) times `amount` (1 when unset,
// clamped to 0..1); alpha kept, no offsets.
ColorMatrix changeColorMatrix(const QColor& tint, std::optional<double> amount);

// The picture through the matrix (any format in, premultiplied ARGB out; device pixel ratio kept).
QImage applyColorMatrix(const QImage& image, const ColorMatrix& matrix);
// The picture, darkened when `darken`.
QImage darkenImage(const QImage& image, bool darken);
// One colour through the matrix (what the matrix makes of a pixel of that colour).
QColor applyColorMatrix(const QColor& colour, const ColorMatrix& matrix);

// Draws the widget it is set on through a colour matrix.
class ColorMatrixEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ColorMatrixEffect(const ColorMatrix& matrix, QObject* parent = nullptr);

    const ColorMatrix& matrix() const { return _matrix; }
    void setMatrix(const ColorMatrix& matrix);

protected:
    void draw(QPainter* painter) override;

private:
    ColorMatrix _matrix;
};

// `child` as it is unless `darken`; then drawn through the darkening matrix. Gives `child`.
QWidget* darkenFiltered(QWidget* child, bool darken);
// `child` drawn through the tint matrix of `changeColorMatrix`. Gives `child`.
QWidget* changeColorFiltered(QWidget* child, const QColor& tint, std::optional<double> amount = std::nullopt);
