/*
 * Checks the size arithmetic behind bottom sheets and centred dialogs on plain numbers, with no
 * window or widget. Each test runs a table of window sizes and options through SheetSizing and
 * compares the shares, heights and insets that come back. The tablet flag switches between the two
 * layouts.
 */
#include "common/ui/dialog/sheet_sizing.h"
#include "common/ui/tablet/padding_widget.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetSizing, RateMinimumOffsetAndTabletTable) {
    struct Case {
        const char* name;
        double height;
        bool tablet;
        double offset;
        BottomDialogOptions options;
        double rate;
        double contentHeight;
    };
    // Pixels turn into a share of the height with the offset added: (230 + 34) / 800 = 0.33, of
    // which the content gets 230. Limits apply afterwards: an empty list asks 44 / 800 = 0.055 and
    // is raised to 0.25, or 200.
    const Case cases[] = {
        {"rate above one is cut to the full height", 800, false, 0, {.initialRateSize = 1.5}, 1.0, 800},
        {"rate below the minimum is raised to a quarter", 800, false, 0, {.initialRateSize = 0.1}, 0.25, 200},
        {"pixels plus the bottom offset", 800, false, 34, {.initialSize = 230}, 264.0 / 800, 230},
        {"the rate wins over pixels", 800, false, 0, {.initialRateSize = 0.6, .initialSize = 100}, 0.6, 480},
        {"neither gives half", 800, false, 0, {}, 0.5, 400},
        {"a minimum below 0.05 counts as 0.05", 800, false, 0, {.initialRateSize = 0.01, .minChildRateSize = 0.0}, 0.05, 40},
        {"tablet: no offset", 800, true, 34, {.initialRateSize = 0.5}, 0.5, 400},
        {"empty list asks 44 and gets the minimum", 800, false, 0, {.initialSize = SheetSizing::selectSheetSize(0)}, 0.25, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BottomSheetSize size = SheetSizing::bottomSheet(c.height, c.tablet, c.offset, c.options);
        EXPECT_DOUBLE_EQ(size.rate, c.rate);
        EXPECT_DOUBLE_EQ(size.contentHeight, c.contentHeight);
        EXPECT_EQ(size.centred, c.tablet);
        if (c.tablet) {
            EXPECT_DOUBLE_EQ(size.centreMaxHeight, c.height * c.rate);
        }
    }
    // 44 with no rows and 50 for each: 44 + 3 x 50.
    EXPECT_DOUBLE_EQ(SheetSizing::selectSheetSize(3), 194);
}

TEST(SheetSizing, CentreDialogHeightAndSideMargins) {
    struct Case {
        const char* name;
        QSizeF window;
        bool tablet;
        std::optional<double> maxHeight;
        double expectedMax;
        double inset;
    };
    // A sixth of 1200 is 200, but a sixth of 150 is 25 and is raised to 30.
    const Case cases[] = {
        {"without a maximum 0.8 of the height", {400, 800}, false, std::nullopt, 640, 30},
        {"a maximum above the height is cut to it", {400, 800}, false, 1000.0, 800, 30},
        {"tablet: a sixth of the width", {1200, 800}, true, 400.0, 400, 200},
        {"narrow tablet window: at least 30", {150, 100}, true, std::nullopt, 80, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CenterDialogBox box = SheetSizing::centerDialog(c.window, c.tablet, c.maxHeight);
        EXPECT_DOUBLE_EQ(box.maxHeight, c.expectedMax);
        // What the maximum leaves over is split evenly: (800 - 640) / 2 = 80 above and below, and
        // 0 when the dialog may fill the height.
        EXPECT_DOUBLE_EQ(box.verticalInset, (c.window.height() - c.expectedMax) / 2);
        EXPECT_DOUBLE_EQ(box.horizontalInset, c.inset);
    }
}

}  // namespace
