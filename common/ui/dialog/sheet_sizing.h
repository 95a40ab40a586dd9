#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

// How a bottom sheet is sized. The rate is a fraction of the window height.
struct BottomDialogOptions {
    std::optional<double> initialRateSize = std::nullopt;  // wins over initialSize
    std::optional<double> initialSize = std::nullopt;      // content height in pixels
    double minChildRateSize = 0.25;                        // never below 0.05
    QString name = {};                                     // the route's name
    // A list that a phone user would drag taller: as a centred dialog it grows to show all its rows
    // (up to the window less the dialog margins) instead of scrolling a few pixels.
    bool fitContent = false;
};

struct CenterDialogOptions {
    std::optional<double> maxHeight = std::nullopt;  // 0.8 of the window height when not given
    QString name = {};
    bool fitContent = false;
};

struct BottomSheetSize {
    double rate = 0.5;
    double minRate = 0.25;
    // The height the content builder gets: H x rate, less the bottom offset outside the tablet layout.
    double contentHeight = 0;
    // In the tablet layout the sheet opens as a centred dialog of this maximum height (H x rate).
    bool centred = false;
    double centreMaxHeight = 0;
};

struct CenterDialogBox {
    double maxHeight = 0;
    double verticalInset = 0;
    double horizontalInset = 0;
};

class SheetSizing {
public:
    // The sheet for a window `height` pixels high; `bottomOffset` is what the system keeps at the
    // bottom of the screen (ignored in the tablet layout).
    static BottomSheetSize bottomSheet(double height, bool tabletUi, double bottomOffset,
                                       const BottomDialogOptions& options);
    // The box of a centred dialog in a window of `size`.
    static CenterDialogBox centerDialog(QSizeF size, bool tabletUi, std::optional<double> maxHeight);
    // The height a list chooser asks for: 50 pixels per row and 44 for its header.
    static double selectSheetSize(int rows) { return rows * 50.0 + 44; }
};
