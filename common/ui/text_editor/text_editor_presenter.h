#pragma once

#include "common/ui/text_editor/single_text_editor_page.h"
#include "common/utils/operation/operation_value.h"

#include <qcoro/qcorotask.h>

#include <optional>

// Opens the single text editor; the facade SingleTextEditorUtil calls the presenter registered in the
// ServiceRegistry, else the kit's widgets. Headless tests of controllers register a scripted one.
class TextEditorPresenter {
public:
    virtual ~TextEditorPresenter() = default;

    static TextEditorPresenter& current();

    // The page form: true once saved; null when left with the app bar's back.
    virtual QCoro::Task<std::optional<bool>> showSingleTextEditorPage(SingleTextEditorOptions options) = 0;
    // The sheet form: `submit` and the saved text; null when closed otherwise.
    virtual QCoro::Task<std::optional<OperationValue<QString>>> showSingleTextEditorSheet(
        SingleTextEditorOptions options) = 0;
};

// The kit's widgets: the page pushed on the main page stack, the sheet as a full-height bottom sheet
// (a centred dialog in the tablet layout).
class WidgetTextEditor : public TextEditorPresenter {
public:
    QCoro::Task<std::optional<bool>> showSingleTextEditorPage(SingleTextEditorOptions options) override;
    QCoro::Task<std::optional<OperationValue<QString>>> showSingleTextEditorSheet(SingleTextEditorOptions options) override;
};

class SingleTextEditorUtil {
public:
    // The page form: names get a maximum of 18, a synopsis 100 and several lines.
    static QCoro::Task<std::optional<bool>> showSingleTextEditorPage(SingleTextEditorOptions options);
    // The sheet form, always one line of 1 to 20 characters with the focus in it.
    static QCoro::Task<std::optional<OperationValue<QString>>> showSingleTextEditorSheet(
        QString title, QString oldValue, std::function<QCoro::Task<bool>(QString text)> onSave);
};
