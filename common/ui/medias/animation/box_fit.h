#pragma once

#include <QRectF>
#include <QSizeF>

// How a picture fills its box.
enum class BoxFit {
    cover,      // fills the box, proportions kept, the overflow cut off
    contain,    // whole inside the box, proportions kept
    fill,       // stretched to the box
    fitWidth,   // as wide as the box
    fitHeight,  // as high as the box
    none,       // its own size
    scaleDown,  // contain, but never enlarged
};

// Where a picture of `picture` size lands in `box` (centred), before clipping to the box.
QRectF fittedRect(QSizeF picture, const QRectF& box, BoxFit fit);
