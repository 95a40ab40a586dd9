#pragma once

#include "common/ui/form/user_text_base.h"
#include "common/utils/theme/text_styles.h"

class QLabel;

// A form field that checks itself while the user types: once the user has changed it, every change
// runs the check and its message shows under the field. The look is the pill-shaped field
// (decoration_circularRound) whose one text serves as label and hint; the text is f_14_black80.
class UserFormTextBase : public BaseValidator {
    Q_OBJECT
public:
    using Validator = UserTextBase::Validator;

    struct Options {
        QString text = {};
        KeyboardKind keyboard = KeyboardKind::text;
        std::optional<int> maxLength = std::nullopt;  // no counter
        Validator validator = {};
        std::optional<TextStyle> hintStyle = std::nullopt;
        std::optional<TextStyle> labelStyle = std::nullopt;
        QValidator* inputFormatter = nullptr;
        bool obscureText = false;
        QWidget* prefixIcon = nullptr;
        QWidget* suffixIcon = nullptr;
    };

    UserFormTextBase(TextController* controller, Options options, QWidget* parent = nullptr);

    // Runs the check now and shows its message; a failing field takes the focus.
    bool checkValidator() override;
    // The message shown under the field, empty while it passes or before the user changed it.
    QString errorText() const;
    bool hasInteracted() const { return _interacted; }

    TextController* controller() const { return _controller; }
    QLineEdit* lineEdit() const { return _line; }
    void setObscureText(bool obscure);

private:
    bool _runCheck();
    void _applyLook();

    QPointer<TextController> _controller;
    Options _options;
    QLineEdit* _line;
    QLabel* _error;
    bool _interacted = false;
    bool _controlsPlaced = false;
};
