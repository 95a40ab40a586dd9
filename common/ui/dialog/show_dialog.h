#pragma once

#include "common/ui/dialog/dialog_presenter.h"

#include <QList>

// A bottom sheet (a centred dialog in the tablet layout) with the caller's content; completes with
// the value the content closes it with, or null when closed by a tap outside. Read the typed result
// with operationValueOf<T>.
QCoro::Task<QVariant> showBottomDialog(DialogContentBuilder builder, BottomDialogOptions options = {});
// A centred dialog with the caller's content.
QCoro::Task<QVariant> showCenterDialog(DialogContentBuilder builder, CenterDialogOptions options = {});

// The list choosers and message dialogs every screen uses.
class ShowDialog {
public:
    // One row per item, built by `rowBuilder` (index, item, selected); completes with the tapped row's
    // index, or with `selectedIndex` when closed otherwise. The title defaults to "选择图片" /
    // "Choose an image".
    template <typename T>
    static QCoro::Task<std::optional<int>> showSelectDialog(std::function<QWidget*(int, const T&, bool)> rowBuilder,
                                                            QList<T> items,
                                                            std::optional<int> selectedIndex = std::nullopt,
                                                            QString title = {}) {
        const int count = int(items.size());
        // A named builder: the presenter's call may be a coroutine, and GCC 12 destroys a converted
        // temporary argument of a coroutine twice.
        SelectRowBuilder rows = [rowBuilder = std::move(rowBuilder), items = std::move(items)](int index, bool selected) {
            return rowBuilder(index, items.at(index), selected);
        };
        return DialogPresenter::current().showSelectDialog(std::move(rows), count, selectedIndex, std::move(title));
    }

    // The list chooser over texts with optional icons and a check mark on the chosen row.
    static QCoro::Task<std::optional<int>> showIconTextSelectDialog(IconTextSelectOptions options);
    static QCoro::Task<QVariant> showCustomDialog(CustomDialogOptions options);
    static QCoro::Task<bool> showWarningDialog();
};
