/*
 * Opens the single text editor as a pushed page or as a bottom sheet, and turns the QVariant that
 * comes back when it closes into a typed optional. The static SingleTextEditorUtil functions only
 * pass their options on to the presenter that current() finds at the time of the call, so one
 * registered later takes effect from the next call.
 */
#include "common/ui/text_editor/text_editor_presenter.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/utils/runtime/service_registry.h"

TextEditorPresenter& TextEditorPresenter::current() {
    static WidgetTextEditor widgets;
    return ServiceRegistry::instance().findOr<TextEditorPresenter>(widgets);
}

QCoro::Task<std::optional<bool>> WidgetTextEditor::showSingleTextEditorPage(SingleTextEditorOptions options) {
    // The closure holds its own copy of the options, so the builder does not depend on this
    // function's parameter.
    std::function<QWidget*(const DialogCloser&)> build = [options](const DialogCloser& closer) {
        return new SingleTextEditorPage(true, options, closer);
    };
    QCoro::Task<QVariant> page = pushDialogRoute(RouteKind::page, QString(), std::move(build), OverlayLayout{});
    const QVariant result = co_await std::move(page);
    // An invalid variant means no answer and gives nullopt; a valid false stays false, so a caller
    // can tell the two apart.
    co_return result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt;
}

QCoro::Task<std::optional<OperationValue<QString>>> WidgetTextEditor::showSingleTextEditorSheet(
    SingleTextEditorOptions options) {
    DialogContentBuilder build = [options](const DialogContext& context) {
        return new SingleTextEditorPage(false, options, context.closer, context.centred);
    };
    BottomDialogOptions sheet{.initialRateSize = 1.0};
    QCoro::Task<QVariant> shown = showBottomDialog(std::move(build), std::move(sheet));
    const QVariant result = co_await std::move(shown);
    co_return operationValueOf<QString>(result);
}

QCoro::Task<std::optional<bool>> SingleTextEditorUtil::showSingleTextEditorPage(SingleTextEditorOptions options) {
    return TextEditorPresenter::current().showSingleTextEditorPage(std::move(options));
}

QCoro::Task<std::optional<OperationValue<QString>>> SingleTextEditorUtil::showSingleTextEditorSheet(
    QString title, QString oldValue, std::function<QCoro::Task<bool>(QString text)> onSave) {
    SingleTextEditorOptions options{.title = std::move(title),
                                    .oldValue = std::move(oldValue),
                                    .onSave = std::move(onSave),
                                    .maxLines = 1,
                                    .minLength = 1,
                                    .maxLength = 20,
                                    .autofocus = true};
    return TextEditorPresenter::current().showSingleTextEditorSheet(std::move(options));
}
