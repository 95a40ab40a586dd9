/*
 * Holds the zoom limits and the current scale of a gallery picture, where scale 1 is the picture
 * fitted into the page. A new scale is stored and passed on to the channel, if there is one.
 */
#include "common/ui/medias/gallery/image_scale.h"

#include "common/utils/logger/log.h"

#include <algorithm>

void ImageScale::setCurrentScale(std::optional<double> scale) {
    if (!scale) {
        Log::d(QStringLiteral("scale to null"));
    }
    _currentScale = scale;
    if (_channel != nullptr) {
        _channel->set(scale);
    }
}

void ImageScale::update(std::optional<QSizeF> picture, QSizeF page) {
    if (!picture || picture->isEmpty() || page.isEmpty()) {
        initialScale = 1.0;
        minScale = 0.1;
        maxScale = allowedMaxScale;
        alignment = ImageAlignment::center;
        return;
    }
    // A 500x2000 picture in a 500x1000 page fits as 250x1000: filling the width takes 2, the
    // height 1, so it starts at 2 with limits 1 and 2, aligned to the top.
    const QSizeF fitted = picture->scaled(page, Qt::KeepAspectRatio);
    initialScale = page.width() / fitted.width();
    const double r = page.height() / fitted.height();
    minScale = std::min(initialScale, r);
    maxScale = std::max(initialScale, r);
    alignment = picture->height() / picture->width() > page.height() / page.width() ? ImageAlignment::topCenter
                                                                                    : ImageAlignment::center;
}

QString ImageScale::toString() const {
    return QStringLiteral("initialScale=%1, currentScale=%2, maxScale=%3")
        .arg(initialScale)
        .arg(_currentScale ? QString::number(*_currentScale) : QStringLiteral("null"))
        .arg(effectiveMaxScale());
}

// Only exactly 1.0 zooms in; 1.5 goes back to 1.
double doubleTapTarget(double start) {
    return start == 1.0 ? 2.0 : 1.0;
}
