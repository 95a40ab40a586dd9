#pragma once

#include "common/ui/start/assets_lib_base.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// The application's pictures for the kit's views. Made on first use (start-up makes it), when it
// becomes the kit's asset table.
class AssetsLib : public AssetsLibBase {
public:
    AssetsLib();

    static AssetsLib& instance();

    // The logo (resLogo's drawing) as a 56 x 56 view, for the sign-in screen.
    static QLabel* resLogoImage(QWidget* parent = nullptr);

    // The picture of an asset path drawn at `size` logical pixels (sharp at the screen's pixel
    // ratio), kept in its aspect ratio; null when the asset is missing. A bitmap is decoded and
    // scaled, an SVG drawing painted at that size.
    static QPixmap picture(const QString& assetPath, const QSize& size, qreal devicePixelRatio = 1.0);
    // The size a picture was drawn at (its aspect ratio); invalid when the asset is missing.
    static QSize pictureSize(const QString& assetPath);
};
