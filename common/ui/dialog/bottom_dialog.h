#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/dialog/sheet_sizing.h"

#include <QVariant>

#include <qcoro/qcorotask.h>

// The widgets behind showBottomDialog and showCenterDialog (the facades in show_dialog.h go through
// the registered DialogPresenter; these are what the kit's own presenter does).
class DialogSurfaces {
public:
    // A bottom sheet of the main page stack: full width, `rate` of the window high, its content
    // drawing its own background under rounded top corners and the bottom offset kept free below it
    // (DevicePreviewUtil::bottomPanelOffset); in the tablet layout a centred dialog instead.
    // Completes with the value the content closes it with, or null when closed by a tap outside.
    static QCoro::Task<QVariant> openBottomDialog(DialogContentBuilder builder, BottomDialogOptions options);
    // A centred dialog: side margins of dialogWidthPaddingSize, at most `maxHeight` high, corners
    // rounded to 10, closed by a tap outside.
    static QCoro::Task<QVariant> openCenterDialog(DialogContentBuilder builder, CenterDialogOptions options);

    static constexpr double kCornerRadius = 10;
    static constexpr double kSheetCornerRadius = 12;
};
