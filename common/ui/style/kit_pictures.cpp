/*
 * Makes a picture of a requested logical size, from an asset file when one loads and otherwise by
 * painting it. An asset is scaled, cropped and, for the one-colour pictures, tinted; the painted
 * versions use glyphs, gradients and theme colours. Both ways work in device pixels and then set
 * the pixel ratio, so callers see the size they asked for. The colours are fixed in the pixmap
 * once it is made, so a change of theme needs a new one.
 */
#include "common/ui/style/kit_pictures.h"

#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/media/asset_util.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {

// A null pixmap means the asset is missing or can't be read, and makes the caller paint the
// picture instead.
QPixmap fromAsset(const QString& assetPath, QSize size, qreal dpr) {
    const QString file = assetFilePath(assetPath);
    if (file.isEmpty() || !QFile::exists(file)) {
        return {};
    }
    QPixmap source(file);
    if (source.isNull()) {
        return {};
    }
    const QSize device = size * dpr;
    // Expanding covers the whole target and leaves the excess on one axis, which the centred copy
    // cuts off. A 200x100 source for 40x40 at ratio 2 becomes 160x80, and the 80x80 copy starts at
    // x 40.
    QPixmap scaled = source.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap cropped = scaled.copy((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2,
                                  device.width(), device.height());
    cropped.setDevicePixelRatio(dpr);
    return cropped;
}

void tint(QPixmap& pixmap, const QColor& colour) {
    QPainter painter(&pixmap);
    // SourceIn keeps the picture's own alpha and replaces its colour, so soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), colour);
}

// A round plate with a glyph and a soft shadow below: the empty and offline placeholders.
void drawPlate(QPainter& painter, QSizeF size, KitGlyph glyph) {
    // All measures are shares of the shorter side, so the drawing scales as one. For a side of 100
    // the plate is 78 wide and its centre lies 4 above the middle, which leaves room for the
    // shadow: the plate ends at 85 and the shadow spans 87.5 to 94.5.
    const double side = std::min(size.width(), size.height());
    const double plate = side * 0.78;
    const QPointF centre(size.width() / 2, size.height() / 2 - side * 0.04);
    const ColorPaletteBase& palette = KitStyle::palette();
    const bool dark = palette.brightness() == Brightness::dark;

    QColor shadow = palette.c_black20();
    shadow.setAlphaF(shadow.alphaF() * 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(QPointF(centre.x(), centre.y() + plate / 2 + side * 0.06), plate * 0.34, side * 0.035);

    QLinearGradient fill(centre.x(), centre.y() - plate / 2, centre.x(), centre.y() + plate / 2);
    fill.setColorAt(0, dark ? palette.c_grayF2().lighter(125) : palette.c_white());
    fill.setColorAt(1, palette.c_grayF0());
    painter.setBrush(fill);
    // The outline stays one pixel wide up to a side of 120, then grows with it.
    painter.setPen(QPen(palette.c_grayDE(), std::max(1.0, side / 120)));
    painter.drawEllipse(centre, plate / 2, plate / 2);

    const double glyphSize = plate * 0.56;
    KitIcons::paint(painter, glyph, QRectF(centre.x() - glyphSize / 2, centre.y() - glyphSize / 2, glyphSize, glyphSize),
                    glyphSize, palette.c_grayCC());
    // Two small accents keep the plate from looking like a blank disc.
    painter.setPen(Qt::NoPen);
    // The yellow dot lies just outside the rim, the blue one across it.
    painter.setBrush(palette.c_yellow());
    painter.drawEllipse(QPointF(centre.x() + plate * 0.42, centre.y() - plate * 0.36), side * 0.028, side * 0.028);
    painter.setBrush(palette.c_blue1());
    painter.drawEllipse(QPointF(centre.x() - plate * 0.46, centre.y() + plate * 0.18), side * 0.02, side * 0.02);
}

void drawSuccess(QPainter& painter, QSizeF size) {
    const double side = std::min(size.width(), size.height());
    // The disc keeps a margin of 4% on each edge and is centred on the longer axis.
    const QRectF disc((size.width() - side) / 2 + side * 0.04, (size.height() - side) / 2 + side * 0.04, side * 0.92,
                      side * 0.92);
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0, QColor(0x4C, 0xD9, 0x64));
    fill.setColorAt(1, QColor(0x1B, 0xB5, 0x5C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    // The tick is a stroked path, not a glyph, so this picture doesn't depend on the icon font.
    QPainterPath tick;
    tick.moveTo(disc.left() + disc.width() * 0.27, disc.top() + disc.height() * 0.52);
    tick.lineTo(disc.left() + disc.width() * 0.44, disc.top() + disc.height() * 0.68);
    tick.lineTo(disc.left() + disc.width() * 0.74, disc.top() + disc.height() * 0.36);
    QPen pen(Qt::white, side * 0.085, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // With the gradient brush still set, drawPath would also fill the area between the tick's
    // arms.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

}  // namespace

QString KitPictures::assetPath(KitPicture picture) {
    switch (picture) {
    case KitPicture::close:
        return QStringLiteral("assets/images/close.png");
    case KitPicture::checked:
        return QStringLiteral("assets/images/checked.png");
    case KitPicture::success:
        return QStringLiteral("assets/images/true.png");
    case KitPicture::empty:
        return QStringLiteral("assets/images/empty.png");
    case KitPicture::notNetwork:
        return QStringLiteral("assets/images/not_network.png");
    }
    return {};
}

QPixmap KitPictures::pixmap(KitPicture picture, QSize size, std::optional<QColor> tintColour, qreal dpr) {
    if (size.isEmpty()) {
        return {};
    }
    // Only these two take the tint; for the others a given colour has no effect.
    const bool oneColour = picture == KitPicture::close || picture == KitPicture::checked;
    QPixmap out = fromAsset(assetPath(picture), size, dpr);
    if (!out.isNull()) {
        if (oneColour && tintColour) {
            tint(out, *tintColour);
        }
        return out;
    }
    out = QPixmap(size * dpr);
    out.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF box(size);
    // Used by the painted cross and tick only; an asset without a tint keeps its own colours.
    const QColor ink = tintColour.value_or(KitStyle::color(PaletteColor::c_black80));
    switch (picture) {
    case KitPicture::close:
        KitIcons::paint(painter, KitGlyph::close, QRectF(QPointF(0, 0), box), std::min(box.width(), box.height()), ink);
        break;
    case KitPicture::checked:
        KitIcons::paint(painter, KitGlyph::check, QRectF(QPointF(0, 0), box), std::min(box.width(), box.height()), ink);
        break;
    case KitPicture::success:
        drawSuccess(painter, box);
        break;
    case KitPicture::empty:
        drawPlate(painter, box, KitGlyph::inbox);
        break;
    case KitPicture::notNetwork:
        drawPlate(painter, box, KitGlyph::cloud_off);
        break;
    }
    return out;
}
