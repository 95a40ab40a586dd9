/*
 * Divides a platform's size limit by the page's logical size to get the largest ratio that fits,
 * and keeps the device's own ratio when that is no larger.
 */
#include "app/page/chat_statistics/export/export_picture_scale.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kAndroidHeight = 8192;
constexpr double kIosHeight = 11619;
constexpr double kDesktopHeight = 32767;
constexpr double kDesktopBytes = 256.0 * 1024 * 1024;
}  // namespace

ExportPictureScale exportPictureScale(QSizeF area, double deviceRatio, ExportPicturePlatform platform) {
    const double height = std::max(area.height(), 1.0);
    const double width = std::max(area.width(), 1.0);
    double limit = 0;
    switch (platform) {
        case ExportPicturePlatform::android:
            limit = kAndroidHeight / height;
            break;
        case ExportPicturePlatform::ios:
            limit = kIosHeight / height;
            break;
        case ExportPicturePlatform::desktop:
            // Bytes grow with the square of the ratio, hence the root: 1000 by 1000 gives
            // min(32.77, sqrt(268435456 / 4000000) = 8.19), so memory decides.
            limit = std::min(kDesktopHeight / height, std::sqrt(kDesktopBytes / (4 * width * height)));
            break;
    }
    if (deviceRatio <= limit) {
        return {false, deviceRatio};
    }
    return {true, limit};
}
