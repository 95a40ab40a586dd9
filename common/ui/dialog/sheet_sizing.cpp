/*
 * Turns a window's size and the dialog options into plain numbers, touching no widget: the rate
 * and heights of a sheet, and the box of a centred dialog.
 */
#include "common/ui/dialog/sheet_sizing.h"

#include "common/ui/tablet/padding_widget.h"

#include <algorithm>

BottomSheetSize SheetSizing::bottomSheet(double height, bool tabletUi, double bottomOffset,
                                         const BottomDialogOptions& options) {
    BottomSheetSize size;
    const double offset = tabletUi ? 0 : bottomOffset;
    double rate = 0.5;
    if (options.initialRateSize) {
        rate = *options.initialRateSize;
    } else if (options.initialSize && height > 0) {
        rate = (*options.initialSize + offset) / height;
    }
    size.minRate = std::max(0.05, options.minChildRateSize);
    // The minimum is applied last. Height 800, offset 20 and initialSize 144 give 164 / 800 =
    // 0.205, raised to the default 0.25, so contentHeight is 200 - 20 = 180.
    size.rate = std::max(size.minRate, std::min(1.0, rate));
    size.contentHeight = height * size.rate - offset;
    size.centred = tabletUi;
    size.centreMaxHeight = height * size.rate;
    return size;
}

CenterDialogBox SheetSizing::centerDialog(QSizeF size, bool tabletUi, std::optional<double> maxHeight) {
    CenterDialogBox box;
    // Capped at the window's height, so verticalInset can't turn negative.
    box.maxHeight = std::min(maxHeight.value_or(0.8 * size.height()), size.height());
    box.verticalInset = (size.height() - box.maxHeight) / 2;
    box.horizontalInset = TabletLayout::dialogWidthPaddingSize(size.width(), tabletUi);
    return box;
}
