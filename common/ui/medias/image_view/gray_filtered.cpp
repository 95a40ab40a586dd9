/*
 * Recolours pictures, single colours and whole widgets by one means, a 4 x 5 colour matrix. Two
 * builders make the matrices for darkening and tinting, and a shared helper computes one output
 * channel at a time. Pictures and colours are converted on the spot, while a widget gets a
 * graphics effect that filters its rendering each time the effect draws. That effect turns the
 * widget's pixmap into a picture and sends it through the same picture function.
 */
#include "common/ui/medias/image_view/gray_filtered.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

ColorMatrix brightnessAdjust() {
    return {0.8, 0, 0, 0, 0,  //
            0, 0.8, 0, 0, 0,  //
            0, 0, 0.8, 0, 0,  //
            0, 0, 0, 1, 0};
}

// A tint of pure red with amount 0.5 turns a red of 200 into 100, and green and blue into 0. White
// with amount 1 changes nothing; amount 0 gives black with the alpha kept.
ColorMatrix changeColorMatrix(const QColor& tint, std::optional<double> amount) {
    const double k = std::clamp(amount.value_or(1.0), 0.0, 1.0);
    return {tint.red() / 255.0 * k, 0, 0, 0, 0,    //
            0, tint.green() / 255.0 * k, 0, 0, 0,  //
            0, 0, tint.blue() / 255.0 * k, 0, 0,   //
            0, 0, 0, 1, 0};
}

namespace {

int channel(const ColorMatrix& m, int row, int r, int g, int b, int a) {
    const double* c = &m[static_cast<size_t>(row * 5)];
    const double value = c[0] * r + c[1] * g + c[2] * b + c[3] * a + c[4];
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

}  // namespace

QImage applyColorMatrix(const QImage& image, const ColorMatrix& matrix) {
    if (image.isNull()) {
        return image;
    }
    // The matrix works on straight colours: premultiplied pixels are divided out first.
    QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        // ARGB32 stores each pixel as one QRgb, which is what makes this cast valid.
        auto* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
            // All four rows work on the channels read above, so no row sees a value another has
            // already changed.
            line[x] = qRgba(channel(matrix, 0, r, g, b, a), channel(matrix, 1, r, g, b, a),
                            channel(matrix, 2, r, g, b, a), channel(matrix, 3, r, g, b, a));
        }
    }
    QImage out = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

// Without `darken` the picture comes back as it is, in its own format, not converted to
// premultiplied ARGB.
QImage darkenImage(const QImage& image, bool darken) {
    return darken ? applyColorMatrix(image, brightnessAdjust()) : image;
}

QColor applyColorMatrix(const QColor& colour, const ColorMatrix& matrix) {
    const QRgb p = colour.rgba();
    const int r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
    return QColor(channel(matrix, 0, r, g, b, a), channel(matrix, 1, r, g, b, a), channel(matrix, 2, r, g, b, a),
                  channel(matrix, 3, r, g, b, a));
}

ColorMatrixEffect::ColorMatrixEffect(const ColorMatrix& matrix, QObject* parent)
    : QGraphicsEffect(parent), _matrix(matrix) {}

void ColorMatrixEffect::setMatrix(const ColorMatrix& matrix) {
    _matrix = matrix;
    // Asks for a redraw; without it the widget would keep its old colours until something else
    // repainted it.
    update();
}

void ColorMatrixEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) {
        return;
    }
    const QImage filtered = applyColorMatrix(source.toImage(), _matrix);
    const QTransform saved = painter->worldTransform();
    // The pixmap and `offset` are in device coordinates, so the painter's transform is lifted
    // while drawing; otherwise position and scale would be applied a second time. It is put back
    // afterwards for whoever paints next.
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, filtered);
    painter->setWorldTransform(saved);
}

QWidget* darkenFiltered(QWidget* child, bool darken) {
    if (child != nullptr && darken) {
        // The widget takes ownership of the effect and holds only one, so this replaces an earlier
        // effect, a tint included. With `darken` false an earlier effect stays.
        child->setGraphicsEffect(new ColorMatrixEffect(brightnessAdjust(), child));
    }
    return child;
}

QWidget* changeColorFiltered(QWidget* child, const QColor& tint, std::optional<double> amount) {
    if (child != nullptr) {
        child->setGraphicsEffect(new ColorMatrixEffect(changeColorMatrix(tint, amount), child));
    }
    return child;
}
