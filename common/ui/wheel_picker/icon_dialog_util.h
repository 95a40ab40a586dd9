#pragma once

#include "common/ui/wheel_picker/tree_data_picker_adapter.h"

#include <QList>

#include <qcoro/qcorotask.h>

// The demonstration of cascading wheels on the developer test page: Material icons up to three
// levels deep in a bottom sheet.
class IconDialogUtil {
public:
    // The icons, each first-level icon with its second level (and "menu" with a third).
    static QList<PickerTreeItem> iconTree();
    // Shows the sheet; confirming writes the chosen indices and icon names to the log. Completes when
    // the sheet has closed.
    static QCoro::Task<void> showPickerIcons();
};
