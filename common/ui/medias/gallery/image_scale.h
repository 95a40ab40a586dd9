#pragma once

#include "common/utils/runtime/rx.h"

#include <QSizeF>
#include <QString>

#include <optional>

// Where a picture starts in its page.
enum class ImageAlignment { center, topCenter };

// The zoom limits of the page in view. Scales count from the picture fitted whole into the page
// (scale 1): a tall picture starts at the scale that fills the page's width, aligned to its top.
class ImageScale {
public:
    static constexpr double allowedMaxScale = 10.0;

    explicit ImageScale(Rx<std::optional<double>>* channel = nullptr) : _channel(channel) {}

    int resetIndex = -1;
    double minScale = 0.1;
    double initialScale = 1.0;
    double maxScale = 5.0;
    ImageAlignment alignment = ImageAlignment::center;

    const std::optional<double>& currentScale() const { return _currentScale; }
    // A new value goes out on the scale channel; clearing it is logged.
    void setCurrentScale(std::optional<double> scale);

    // Limits for a picture of `picture` pixels in a page of `page` (no picture: 1, 0.1, 10, centre).
    void update(std::optional<QSizeF> picture, QSizeF page);

    // The largest scale a gesture may reach.
    double effectiveMaxScale() const { return std::max(maxScale, allowedMaxScale); }
    // The lower bound of the bounce animation.
    double animationMinScale() const { return minScale * 0.8; }

    // "initialScale=..., currentScale=..., maxScale=..." for the debug log.
    QString toString() const;

private:
    Rx<std::optional<double>>* _channel;
    std::optional<double> _currentScale;
};

// The scale a double tap goes to from `start`: 2.0 from exactly 1.0, else back to 1.0.
double doubleTapTarget(double start);
