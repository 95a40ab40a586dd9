#pragma once

#include "common/ui/dialog/dialog_presenter.h"

// The kit's own dialogs, as widgets on the main page stack. The composed dialogs (confirm, warning,
// theme mode) open their inner chooser or message dialog through the facades, so a scripted
// presenter can answer those while the composition runs for real.
class WidgetDialogs : public DialogPresenter {
public:
    QCoro::Task<QVariant> showBottomDialog(DialogContentBuilder builder, BottomDialogOptions options) override;
    QCoro::Task<QVariant> showCenterDialog(DialogContentBuilder builder, CenterDialogOptions options) override;
    QCoro::Task<std::optional<int>> showSelectDialog(SelectRowBuilder rowBuilder, int count,
                                                     std::optional<int> selectedIndex, QString title) override;
    QCoro::Task<std::optional<int>> showIconTextSelectDialog(IconTextSelectOptions options) override;
    QCoro::Task<QVariant> showCustomDialog(CustomDialogOptions options) override;
    QCoro::Task<bool> showWarningDialog() override;
    QCoro::Task<std::optional<OperationEnum>> showComfirmDialog(QString text, QString confirmText) override;
    QCoro::Task<void> showSuccessDialog(QString text) override;
    QCoro::Task<void> showBrightnessPicker() override;

    // The warning's text, Chinese in both languages.
    static QString warningText();
    // The side margin of the success dialog.
    static constexpr int kIconDialogInset = 77;
};
