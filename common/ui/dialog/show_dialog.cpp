/*
 * Forwards the free functions and the ShowDialog calls to one presenter, which is looked up again
 * on every call, so no caller holds on to a particular implementation.
 */
#include "common/ui/dialog/show_dialog.h"

#include "common/ui/dialog/widget_dialogs.h"
#include "common/utils/runtime/service_registry.h"

DialogPresenter& DialogPresenter::current() {
    // Built on first use and kept until the program ends, so the reference returned as the
    // fallback stays valid while a dialog's task is still suspended.
    static WidgetDialogs widgets;
    return ServiceRegistry::instance().findOr<DialogPresenter>(widgets);
}

QCoro::Task<QVariant> showBottomDialog(DialogContentBuilder builder, BottomDialogOptions options) {
    return DialogPresenter::current().showBottomDialog(std::move(builder), std::move(options));
}

QCoro::Task<QVariant> showCenterDialog(DialogContentBuilder builder, CenterDialogOptions options) {
    return DialogPresenter::current().showCenterDialog(std::move(builder), std::move(options));
}

QCoro::Task<std::optional<int>> ShowDialog::showIconTextSelectDialog(IconTextSelectOptions options) {
    return DialogPresenter::current().showIconTextSelectDialog(std::move(options));
}

QCoro::Task<QVariant> ShowDialog::showCustomDialog(CustomDialogOptions options) {
    return DialogPresenter::current().showCustomDialog(std::move(options));
}

QCoro::Task<bool> ShowDialog::showWarningDialog() {
    return DialogPresenter::current().showWarningDialog();
}
