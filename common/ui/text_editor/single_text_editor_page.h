#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/utils/runtime/lifetime.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ComplexTextInput;
class TextController;

// What the single text editor edits and how it stores it.
struct SingleTextEditorOptions {
    QString title = {};
    QString oldValue = {};
    // Stores the text; true closes the editor, anything else keeps it open (the callback reports its
    // own failure).
    std::function<QCoro::Task<bool>(QString text)> onSave = {};
    // 1: one line with a counter; more: exactly that many lines.
    int maxLines = 1;
    QString hint = {};
    std::optional<int> minLength = std::nullopt;
    int maxLength = 20;
    bool autofocus = false;
};

// Edits one text (a nickname, a ledger name, a synopsis). As a page: the app bar with the title and
// a save button, the input at the top of a c_bg_grayF2 body; closes with true once saved. As a sheet:
// a c_bg_white header 48 pixels high (close button, title, save button) above the input; closes with
// `submit` and the text once saved. Submitting checks the length first (the check's own warning
// toast), then awaits the save callback.
class SingleTextEditorPage : public QWidget {
    Q_OBJECT
public:
    SingleTextEditorPage(bool pageForm, SingleTextEditorOptions options, DialogCloser closer, bool centred = false,
                         QWidget* parent = nullptr);

    // The save button and the keyboard's go action.
    QCoro::Task<void> submit();

    TextController* controller() const { return _controller; }
    ComplexTextInput* input() const { return _input; }
    QWidget* saveButton() const { return _save; }
    QWidget* closeButton() const { return _close; }
    QWidget* emptyArea() const { return _empty; }
    bool isPageForm() const { return _pageForm; }

private:
    QWidget* _makeSaveButton();

    bool _pageForm;
    SingleTextEditorOptions _options;
    DialogCloser _closer;
    TextController* _controller;
    ComplexTextInput* _input = nullptr;
    QWidget* _save = nullptr;
    QWidget* _close = nullptr;
    QWidget* _empty = nullptr;
    bool _saving = false;
    Lifetime _life;
};
