#pragma once

#include <QSizeF>

// The systems whose picture limits differ.
enum class ExportPicturePlatform { android, ios, desktop };

// The pixel ratio a picture of the export page is saved at.
struct ExportPictureScale {
    // The picture at the device ratio would pass the system's limit: the user is warned first.
    bool overLimit = false;
    // The device ratio, or (over the limit) the largest ratio within it.
    double ratio = 1;
};

// Phones limit a saved picture's height (8192 px on Android, 11619 px on iOS). The desktop has no
// such rule, but a picture of a whole year is millions of pixels high, so it is held to 32,767 px
// high (what PNG readers and image views commonly accept) and 256 MiB of 4-byte pixels.
ExportPictureScale exportPictureScale(QSizeF area, double deviceRatio, ExportPicturePlatform platform);
