/*
 * Turns an icon text into a description of a picture, and draws the built-in glyphs used when the
 * text is neither a web address nor an asset. The convenience lookups all end in getImageSource
 * and differ in the fallback glyph and size they pass. No picture is fetched or drawn during the
 * lookup; a glyph becomes pixels when toImage is called.
 */
#include "common/utils/media/icon_util.h"

#include "common/utils/media/asset_util.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Material grey 500, the colour of every fallback glyph.
const QColor kGlyphGrey(0x9E, 0x9E, 0x9E);

// Glyphs on a 24 x 24 grid.
QPainterPath glyphPath(IconGlyph glyph) {
    QPainterPath path;
    // With odd-even filling, an area enclosed by two outlines stays empty, which turns the head
    // and shoulders of accountBox into holes in the box.
    path.setFillRule(Qt::OddEvenFill);
    switch (glyph) {
    case IconGlyph::homeSharp:
        // Roof, walls and a door: square corners for the sharp style.
        path.moveTo(12, 3);
        path.lineTo(22, 12);
        path.lineTo(19, 12);
        path.lineTo(19, 20);
        path.lineTo(14, 20);
        path.lineTo(14, 14);
        path.lineTo(10, 14);
        path.lineTo(10, 20);
        path.lineTo(5, 20);
        path.lineTo(5, 12);
        path.lineTo(2, 12);
        path.closeSubpath();
        break;
    case IconGlyph::accountBox: {
        // A rounded box with a person cut out of it.
        path.addRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        path.addEllipse(QPointF(12, 9.5), 3, 3);
        QPainterPath shoulders;
        shoulders.moveTo(6, 18);
        shoulders.cubicTo(6, 14.5, 18, 14.5, 18, 18);
        shoulders.lineTo(18, 19);
        shoulders.lineTo(6, 19);
        shoulders.closeSubpath();
        path.addPath(shoulders);
        break;
    }
    }
    return path;
}

}  // namespace

IconImageSource::IconImageSource(IconGlyph icon, int size) : _icon(icon), _size(size), _color(kGlyphGrey) {}

QImage IconImageSource::toImage(qreal devicePixelRatio) const {
    // At least one pixel, since a QImage of size 0 is null and cannot be painted on; 48 at a ratio
    // of 1.5 gives 72.
    const int pixels = std::max(1, static_cast<int>(std::lround(_size * _scale * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image already carries the device pixel ratio, so the painter works in logical pixels:
    // size 48 scales the grid by 48 / 24 = 2, and multiplying the ratio in here would apply it
    // twice.
    painter.scale(_size * _scale / 24.0, _size * _scale / 24.0);
    painter.fillPath(glyphPath(_icon), _color);
    return image;
}

IconSource IconUtil::getImageSource(const QString& text, std::optional<IconGlyph> icon, std::optional<double> size) {
    if (isHttpUri(text)) {
        return NetworkImageSource{text, 1.0};
    }
    if (isAssets(text)) {
        return AssetImageSource{text};
    }
    return IconImageSource(icon.value_or(IconGlyph::homeSharp), size ? static_cast<int>(*size) : 48);
}

IconSource IconUtil::getImageSourceDefault(const QString& text, std::optional<double> size) {
    return getImageSource(text, IconGlyph::accountBox, size);
}

IconSource IconUtil::userIcon(const QString& text) {
    return getImageSourceDefault(text, 28.0);
}

IconSource IconUtil::memberIcon(const QString& uri, std::optional<double> size) {
    return getImageSourceDefault(uri, size);
}
