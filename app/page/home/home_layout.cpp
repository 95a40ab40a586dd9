/*
 * Derives the pane split and the brand square from the window's size alone, plus the device kind.
 */
#include "app/page/home/home_layout.h"

#include "app/core/init/app_global_vars.h"

#include <algorithm>

HomeLayout HomeLayout::choose(const QSizeF& window, bool tabletDevice) {
    HomeLayout layout;
    // A square window counts as landscape. In one pane leftWidth stays 0.
    layout.twoPanes = tabletDevice && window.height() <= window.width();
    if (layout.twoPanes) {
        layout.leftWidth = AppGlobalVars::tabletLeftWidth(window.width());
    }
    layout.brandSide = std::min(window.width(), window.height()) / 2;
    return layout;
}

// A side of 400 in a pane of 850 by 800 starts at (225, 200).
QRectF HomeLayout::brandRect(const QSizeF& pane) const {
    return {(pane.width() - brandSide) / 2, (pane.height() - brandSide) / 2, brandSide, brandSide};
}
