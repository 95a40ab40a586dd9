/*
 * Builds the records for two phones and a tablet and draws the hardware around their screens. A
 * builder such as ios_iphone_8_plus() fills a new PreviewDevice and stores in it a screen outline
 * and a paint function, to be used later by whoever holds the record. The outline, frame size and
 * painter of one device share one coordinate system, so a change to one of them has to be carried
 * into the others. The painters fill opaque shapes from back to front and cover the screen area as
 * well, so the application has to be drawn after the frame.
 */
#include "common/ui/device_preview/preview_device.h"

#include <QPainter>

namespace {

// A rounded rectangle given by its extents.
QPainterPath roundedPart(double x0, double x1, double y0, double y1, double radius) {
    // The arguments are both x extents, then both y extents, not a corner and a size: (884.7,
    // 891.0, 369.2, 500.6) is a strip 6.3 wide and 131.4 high. A radius of 0 gives plain square
    // corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), radius, radius);
    return path;
}

// An ellipse that touches the four extents; it is a circle only when both spans are equal, as in
// 277.5 to 310.9 and 102.1 to 135.5, both 33.4.
QPainterPath roundPart(double x0, double x1, double y0, double y1) {
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
    return path;
}

// fromRgba reads the value as 0xAARRGGBB and keeps its alpha, which the QColor constructor taking
// a QRgb would ignore. fillPath uses neither the painter's pen nor its brush, so parts get no
// outline.
void fillPart(QPainter& painter, const QPainterPath& path, QRgb argb) {
    painter.fillPath(path, QColor::fromRgba(argb));
}

// The result becomes the first part of PreviewDeviceIdentifier::toString(), so changing a string
// here changes those identifiers. The empty string is reached only by a value outside the
// enumerators.
QString platformName(PreviewPlatform platform) {
    switch (platform) {
    case PreviewPlatform::iOS:
        return QStringLiteral("ios");
    case PreviewPlatform::android:
        return QStringLiteral("android");
    case PreviewPlatform::windows:
        return QStringLiteral("windows");
    case PreviewPlatform::macOS:
        return QStringLiteral("macos");
    case PreviewPlatform::linux:
        return QStringLiteral("linux");
    }
    return {};
}

QString typeName(PreviewDeviceType type) {
    switch (type) {
    case PreviewDeviceType::phone:
        return QStringLiteral("phone");
    case PreviewDeviceType::tablet:
        return QStringLiteral("tablet");
    case PreviewDeviceType::desktop:
        return QStringLiteral("desktop");
    }
    return {};
}

}  // namespace

// The tablet below gives "ios_tablet_ipad-pro-12-9-2nd-gen". The name goes in unchanged, with its
// own hyphens.
QString PreviewDeviceIdentifier::toString() const {
    return platformName(platform) + u'_' + typeName(type) + u'_' + name;
}

// The path is built on the first call and lives until the program ends, so the reference stays
// valid. The rectangle is about 782.5 by 1391.5 frame units for 414 by 736 logical pixels, or some
// 1.89 units per pixel on both axes.
const QPainterPath& iphone8PlusScreenPath() {
    static const QPainterPath path = [] {
        QPainterPath p;
        p.setFillRule(Qt::OddEvenFill);
        p.addRect(QRectF(QPointF(54.2529, 198.193), QPointF(836.747, 1589.72)));
        return p;
    }();
    return path;
}

const QPainterPath& iphone14ProMaxScreenPath() {
    static const QPainterPath path = [] {
        constexpr double left = 45.4043;
        constexpr double right = 827.596;
        constexpr double top = 39.1958;
        constexpr double bottom = 1730.8;
        constexpr double corner = 98;
        constexpr double notchLeft = 290.596;
        constexpr double notchRight = 586.404;
        constexpr double notchBottom = 99.021;
        constexpr double ear = 10;    // the notch's edges turn down
        constexpr double round = 28;  // and its bottom corners are round
        QPainterPath p;
        p.setFillRule(Qt::OddEvenFill);
        // The outline runs clockwise from the end of the top left corner, with each segment
        // starting where the last one stopped.
        p.moveTo(left + corner, top);
        p.lineTo(notchLeft, top);
        // The curve leaves the top edge at x 290.596 and ends at (300.596, 49.196), heading
        // straight down. The notch side then runs to y 71.021, which is 99.021 less the 28 needed
        // for the bottom curve.
        p.quadTo(notchLeft + ear, top, notchLeft + ear, top + ear);
        p.lineTo(notchLeft + ear, notchBottom - round);
        p.quadTo(notchLeft + ear, notchBottom, notchLeft + ear + round, notchBottom);
        p.lineTo(notchRight - ear - round, notchBottom);
        p.quadTo(notchRight - ear, notchBottom, notchRight - ear, notchBottom - round);
        p.lineTo(notchRight - ear, top + ear);
        p.quadTo(notchRight - ear, top, notchRight, top);
        p.lineTo(right - corner, top);
        // Qt counts arc angles counter-clockwise from three o'clock, so a start of 90 with a sweep
        // of -90 runs clockwise from the top of the circle to its right side. A start point off
        // the current position would add a stray connecting line.
        p.arcTo(QRectF(right - 2 * corner, top, 2 * corner, 2 * corner), 90, -90);
        p.lineTo(right, bottom - corner);
        p.arcTo(QRectF(right - 2 * corner, bottom - 2 * corner, 2 * corner, 2 * corner), 0, -90);
        p.lineTo(left + corner, bottom);
        p.arcTo(QRectF(left, bottom - 2 * corner, 2 * corner, 2 * corner), 270, -90);
        p.lineTo(left, top + corner);
        p.arcTo(QRectF(left, top, 2 * corner, 2 * corner), 180, -90);
        p.closeSubpath();
        return p;
    }();
    return path;
}

// The save and restore pair keeps the antialiasing hint from leaking to the caller, while a scale
// set by the caller beforehand still applies to the drawing.
void paintIphone8PlusFrame(QPainter& painter, QSizeF) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr QRgb button = 0xFF121515;
    fillPart(painter, roundedPart(884.7, 891.0, 369.2, 500.6, 2), button);  // side button
    fillPart(painter, roundedPart(0, 6.3, 534.0, 665.4, 2), button);        // lower volume button
    fillPart(painter, roundedPart(0, 6.3, 369.2, 500.6, 2), button);        // upper volume button
    fillPart(painter, roundedPart(0, 6.3, 241.9, 310.8, 2), button);        // mute switch
    fillPart(painter, roundedPart(6.3, 884.7, 2.0, 1792.0, 122), 0xFF3A4245);    // body
    // Inset by 10.4 on all four sides, with the radius cut from 122 to 112, so the body shows as a
    // rim of nearly even width round the corners too.
    fillPart(painter, roundedPart(16.7, 874.3, 12.4, 1781.6, 112), 0xFF121515);  // front face
    fillPart(painter, roundedPart(365.2, 525.8, 112.6, 125.1, 6.25), 0xFF262C2D);  // earpiece
    fillPart(painter, roundPart(277.5, 310.9, 102.1, 135.5), 0xFF262C2D);        // camera ring
    fillPart(painter, roundPart(283.8, 304.7, 108.4, 129.3), 0xFF121515);        // camera lens
    fillPart(painter, roundPart(292.1, 296.3, 112.6, 116.7), 0xFF636F73);        // lens highlight
    fillPart(painter, roundPart(434.0, 457.0, 54.2, 77.1), 0xFF262C2D);          // sensor
    // The inner ellipse lies 6 units inside the outer one. Under the odd-even rule the area within
    // both is left out, so the front face shows through the ring; a winding fill would paint a
    // full disc.
    QPainterPath home = roundPart(379.8, 511.2, 1620.9, 1752.4);
    home.addPath(roundPart(385.8, 505.2, 1626.9, 1746.4));
    home.setFillRule(Qt::OddEvenFill);
    fillPart(painter, home, 0xFF262C2D);                                          // home button ring
    // A solid plate slightly larger than the screen outline. About 6 units stay visible at the
    // sides, 4 above and 8 below once the screen is drawn on it.
    fillPart(painter, roundedPart(48.0, 843.0, 193.9, 1598.0, 6), 0xFF262C2D);   // screen surround
    painter.restore();
}

void paintIphone14ProMaxFrame(QPainter& painter, QSizeF) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr QRgb metal = 0xFF213744;
    constexpr QRgb antenna = 0xFF36454C;
    fillPart(painter, roundedPart(866.8, 873.0, 495.1, 687.0, 2), metal);  // side button
    fillPart(painter, roundedPart(0, 6.2, 606.5, 728.2, 2), metal);        // lower volume button
    fillPart(painter, roundedPart(0, 6.2, 451.8, 573.5, 2), metal);        // upper volume button
    fillPart(painter, roundedPart(0, 6.2, 340.4, 398.1, 2), metal);        // mute switch
    fillPart(painter, roundedPart(6.2, 866.8, 0, 1770.0, 138), metal);     // body
    // The band is 4 units wide and lies 2.1 inside the body's edge. The radii 138, 136, 132 and
    // 128 shrink along with the insets, which keeps the corners concentric.
    QPainterPath rim = roundedPart(8.3, 864.7, 2.1, 1767.9, 136);
    rim.addPath(roundedPart(12.3, 860.7, 6.1, 1763.9, 132));
    rim.setFillRule(Qt::OddEvenFill);
    fillPart(painter, rim, 0xFF8EADC1);                                      // rim band
    fillPart(painter, roundedPart(16.5, 856.5, 10.3, 1759.7, 128), 0xFF121515);  // front face
    // These bars come after the rim band because they have to interrupt it. They span the metal
    // between the body's edge and the front face, 10.3 units, and are placed point-symmetrically
    // about the frame's centre.
    fillPart(painter, roundedPart(683.1, 695.5, 0, 10.3, 0), antenna);     // antenna lines
    fillPart(painter, roundedPart(856.5, 866.8, 177.4, 189.8, 0), antenna);
    fillPart(painter, roundedPart(6.2, 16.5, 177.4, 189.8, 0), antenna);
    fillPart(painter, roundedPart(6.2, 16.5, 1580.2, 1592.6, 0), antenna);
    fillPart(painter, roundedPart(856.5, 866.8, 1580.2, 1592.6, 0), antenna);
    fillPart(painter, roundedPart(177.5, 189.9, 1759.7, 1770.0, 0), antenna);
    // The camera lies inside the notch (x 300.6 to 576.4, above y 99.0), an area the screen
    // outline leaves out, so it stays visible beside the application.
    fillPart(painter, roundPart(317.0, 345.9, 45.0, 73.9), 0xFF262C2D);     // camera ring
    fillPart(painter, roundPart(322.4, 340.5, 50.4, 68.5), 0xFF121515);     // camera lens
    fillPart(painter, roundPart(329.6, 333.3, 54.0, 57.6), 0xFF636F73);     // lens highlight
    fillPart(painter, roundedPart(372.0, 499.0, 13.0, 25.0, 6), 0xFF262C2D);  // earpiece
    painter.restore();
}

void paintIpadProFrame(QPainter& painter, QSizeF) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillPart(painter, roundedPart(0, 1140, 0, 1482, 64), 0xFF3A4245);     // body
    fillPart(painter, roundedPart(6, 1134, 6, 1476, 58), 0xFF121515);     // front face
    fillPart(painter, roundPart(560, 580, 20, 40), 0xFF262C2D);           // camera ring
    fillPart(painter, roundPart(565, 575, 25, 35), 0xFF636F73);           // camera lens
    // Reaches 6 units beyond the screen on every side: the screen spans 58 to 1082 and 58 to 1424,
    // this plate 52 to 1088 and 52 to 1430.
    fillPart(painter, roundedPart(52, 1088, 52, 1430, 22), 0xFF262C2D);   // screen surround
    painter.restore();
}

// QMarginsF takes left, top, right, bottom, so both orientations keep 20 free at the top. The
// screen is 414 x 3 = 1242 by 736 x 3 = 2208 physical pixels.
PreviewDevice ios_iphone_8_plus() {
    PreviewDevice device;
    device.identifier = {QStringLiteral("iphone-8-plus"), PreviewDeviceType::phone, PreviewPlatform::iOS};
    device.name = QStringLiteral("iPhone 8 Plus");
    device.safeAreas = QMarginsF(0, 20, 0, 0);
    device.rotatedSafeAreas = QMarginsF(0, 20, 0, 0);
    device.screenPath = iphone8PlusScreenPath();
    device.pixelRatio = 3.0;
    device.framePainter = &paintIphone8PlusFrame;
    device.frameSize = QSizeF(891, 1790);
    device.screenSize = QSizeF(414, 736);
    return device;
}

PreviewDevice ios_iphone_14_pro_max() {
    PreviewDevice device;
    device.identifier = {QStringLiteral("iphone-14-pro-max"), PreviewDeviceType::phone, PreviewPlatform::iOS};
    device.name = QStringLiteral("iPhone 14 Pro Max");
    device.safeAreas = QMarginsF(0, 47, 0, 34);
    // In landscape the insets move to the short sides: 47 at the left and right, none at the top
    // and 21 at the bottom.
    device.rotatedSafeAreas = QMarginsF(47, 0, 47, 21);
    device.screenPath = iphone14ProMaxScreenPath();
    device.pixelRatio = 3.0;
    device.framePainter = &paintIphone14ProMaxFrame;
    device.frameSize = QSizeF(873, 1770);
    device.screenSize = QSizeF(430, 932);
    return device;
}

PreviewDevice ios_ipad_pro_12_9_gen2() {
    // Frame units equal logical pixels here: the rectangle has the very numbers of screenSize and
    // starts at 58, since (1140 - 1024) / 2 = 58 and (1482 - 1366) / 2 = 58.
    static const QPainterPath screen = [] {
        QPainterPath p;
        p.addRoundedRect(QRectF(58, 58, 1024, 1366), 18, 18);
        return p;
    }();
    PreviewDevice device;
    device.identifier = {QStringLiteral("ipad-pro-12-9-2nd-gen"), PreviewDeviceType::tablet, PreviewPlatform::iOS};
    device.name = QStringLiteral("iPad Pro (12.9-inch) (2nd generation)");
    device.safeAreas = QMarginsF(0, 24, 0, 20);
    device.rotatedSafeAreas = QMarginsF(0, 24, 0, 20);
    device.screenPath = screen;
    device.pixelRatio = 2.0;
    device.framePainter = &paintIpadProFrame;
    device.frameSize = QSizeF(1140, 1482);
    device.screenSize = QSizeF(1024, 1366);
    return device;
}
