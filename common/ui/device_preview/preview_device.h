#pragma once

#include <QMarginsF>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

enum class PreviewDeviceType { phone, tablet, desktop };
enum class PreviewPlatform { iOS, android, windows, macOS, linux };

// Which device a record describes: the name is unique among the devices of the preview; the host
// selects devices and the store screenshot sizes match them by it.
struct PreviewDeviceIdentifier {
    QString name;
    PreviewDeviceType type = PreviewDeviceType::phone;
    PreviewPlatform platform = PreviewPlatform::iOS;

    // Platform and type in lower case and the name, joined by "_": "ios_phone_iphone-8-plus".
    QString toString() const;
    bool operator==(const PreviewDeviceIdentifier&) const = default;
};

// A device the preview can show: its screen (logical size, pixel ratio, safe areas and the outline
// in which the application is drawn) and its frame, drawn in frame coordinates by `framePainter`
// (the host scales it to the room it has).
struct PreviewDevice {
    PreviewDeviceIdentifier identifier;
    QString name;  // shown in the host's device list
    QMarginsF safeAreas;
    QMarginsF rotatedSafeAreas;
    QPainterPath screenPath;
    double pixelRatio = 1.0;
    std::function<void(QPainter&, QSizeF)> framePainter;
    QSizeF frameSize;
    QSizeF screenSize;
};

// The iPhone 8 Plus: 414 x 736 at 3, frame 891 x 1790.
PreviewDevice ios_iphone_8_plus();
// The iPhone 14 Pro Max: 430 x 932 at 3, frame 873 x 1770, with the notch in its screen outline.
PreviewDevice ios_iphone_14_pro_max();
// The 12.9-inch iPad Pro of the second generation: 1024 x 1366 at 2.
PreviewDevice ios_ipad_pro_12_9_gen2();

// The screen outlines, built once and shared by every record of their device.
const QPainterPath& iphone8PlusScreenPath();
const QPainterPath& iphone14ProMaxScreenPath();

// The frame painters: opaque parts filled one after the other in frame coordinates; the size they
// are given is ignored.
void paintIphone8PlusFrame(QPainter& painter, QSizeF size);
void paintIphone14ProMaxFrame(QPainter& painter, QSizeF size);
void paintIpadProFrame(QPainter& painter, QSizeF size);
