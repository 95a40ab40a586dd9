/*
 * Turns the application's text-editing arguments into calls of the kit's SingleTextEditorUtil,
 * awaits the editor and returns its answer unchanged.
 */
#include "app/page/ledger/pickers/dialog_util.h"

#include "common/ui/text_editor/text_editor_presenter.h"

QCoro::Task<std::optional<bool>> DialogUtil::singleTextEditorPage(int maxLength, SaveText onSave, QString title,
                                                                  std::optional<QString> oldValue,
                                                                  SingleTextPageOptions options) {
    SingleTextEditorOptions editor;
    editor.title = std::move(title);
    // The editor takes a plain string, so a missing old value and an empty one look the same to
    // it.
    editor.oldValue = oldValue.value_or(QString());
    editor.onSave = std::move(onSave);
    editor.hint = std::move(options.hintText);
    editor.minLength = options.minLength;
    editor.maxLength = maxLength;
    // Without a given line count the field has a single line; `minLength` by contrast is passed on
    // as none.
    editor.maxLines = options.maxLines.value_or(1);
    editor.autofocus = false;
    co_return co_await SingleTextEditorUtil::showSingleTextEditorPage(std::move(editor));
}

QCoro::Task<std::optional<OperationValue<QString>>> DialogUtil::singleTextEditorDialog(SaveText onSave, QString title,
                                                                                      std::optional<QString> oldValue) {
    // No length limits are passed here, so those of the sheet itself apply.
    co_return co_await SingleTextEditorUtil::showSingleTextEditorSheet(std::move(title), oldValue.value_or(QString()),
                                                                      std::move(onSave));
}
