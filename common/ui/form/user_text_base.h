#pragma once

#include "common/ui/form/text_controller.h"
#include "common/ui/form/base_validator.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QValidator;

// What the on-screen keyboard of a field offers (desktop: the input hints of the field).
enum class KeyboardKind { text, number, phone };

// A single text field checked on demand: a screen calls checkViewsValidator before it submits, which
// asks every field of this family below it; a field that fails shows a toast and takes the focus.
// The look is the rounded field base (decoration_circularRound1), the text f_14_black80, and at its
// end a clear button (a grey circle with a cross) followed by the caller's suffix icon.
class UserTextBase : public BaseValidator {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    struct Options {
        QString hintText = {};
        KeyboardKind keyboard = KeyboardKind::text;
        std::optional<int> maxLength = std::nullopt;  // also enforced while typing; no counter
        std::optional<int> minLength = std::nullopt;
        Validator validator = {};
        bool autofocus = false;
        std::optional<double> borderRadius = std::nullopt;
        std::optional<QMargins> contentPadding = std::nullopt;
        std::optional<QColor> fillColor = std::nullopt;
        // Keeps out what may not be typed (digits only, ...); owned by the field.
        QValidator* inputFormatter = nullptr;
        // Lines shown, at least and at most; 0: no limit (grows with the text).
        int maxLines = 1;
        std::function<void(const QString&)> onChanged = {};
        std::function<void(const QString&)> onSubmitted = {};
        // A tap on the field; a read-only field (one that opens a chooser) runs it for Enter, Space
        // and Down too.
        std::function<void()> onTap = {};
        bool readOnly = false;
        // Unset: a clear button unless read-only.
        std::optional<bool> showClear = std::nullopt;
        QWidget* suffixIcon = nullptr;
    };

    // `controller` may be null: the field then cannot be checked (see checkValidator).
    UserTextBase(TextController* controller, Options options, QWidget* parent = nullptr);

    // True when the text passes: the validator when there is one (its message as an error toast),
    // else the length bounds (the length check's own warning toast). A failing field takes the
    // focus. Without a controller: an error toast asking for one, and false.
    bool checkValidator() override;

    TextController* controller() const { return _controller; }
    QString text() const;
    // The line editor (one-line fields) or nullptr.
    QLineEdit* lineEdit() const { return _line; }
    QPlainTextEdit* blockEdit() const { return _block; }
    // The editor that takes the focus.
    QWidget* editor() const;
    QWidget* clearButton() const { return _clear; }
    const Options& options() const { return _options; }

    // Empties the text (without onChanged) and gives the focus to the field.
    void clearText();

    // Whether `event` opens the chooser of a read-only field: Enter, Return, Space, Down or Alt+Down.
    static bool opensByKey(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _applyLook();
    void _showText(const QString& text);

    QPointer<TextController> _controller;
    Options _options;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _block = nullptr;
    QWidget* _clear = nullptr;
    QWidget* _trailing = nullptr;
};
