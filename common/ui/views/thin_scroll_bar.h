#pragma once

#include <QColor>

class QScrollBar;

// The slim scroll bar of the sideways strips: no arrows, a clear track and a rounded handle, the
// same on every system.
class ThinScrollBar {
public:
    static constexpr int kThickness = 4;

    // Restyles `bar` (either orientation) with its handle in `handle`.
    static void apply(QScrollBar* bar, const QColor& handle);
};
