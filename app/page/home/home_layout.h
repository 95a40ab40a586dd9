#pragma once

#include <QRectF>
#include <QSizeF>

// How the home screen divides its window: one tab at a time (phones and windows taller than wide),
// or the tabs in a left column beside the opened ledger (tablets and desktops in landscape).
struct HomeLayout {
    bool twoPanes = false;
    // The left column: a third of the width, at most 350.
    double leftWidth = 0;
    // The side of the brand picture's square in the right pane: half the smaller window side.
    double brandSide = 0;

    static HomeLayout choose(const QSizeF& window, bool tabletDevice);
    // The brand square centred in a right pane of `pane` size.
    QRectF brandRect(const QSizeF& pane) const;
};
