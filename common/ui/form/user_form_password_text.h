#pragma once

#include "common/ui/form/user_form_text_base.h"
#include "common/utils/runtime/rx.h"

// The password form field: `labelText` or "请输入您的密码" / "Please enter your password", 20 at most,
// the caller's check or else the password check. The text is hidden while `visible` is false; the eye
// button at its end (20 pixels, c_grayCC: open eye while shown, struck-out eye while hidden) flips it.
class UserFormPasswordText : public UserFormTextBase {
    Q_OBJECT
public:
    struct Options {
        std::optional<TextStyle> hintStyle = std::nullopt;
        std::optional<TextStyle> labelStyle = std::nullopt;
        QString labelText = {};
        Validator validator = {};
    };

    UserFormPasswordText(TextController* controller, Rx<bool>& visible, Options options, QWidget* parent = nullptr);
    UserFormPasswordText(TextController* controller, Rx<bool>& visible, QWidget* parent = nullptr)
        : UserFormPasswordText(controller, visible, Options{}, parent) {}

    QWidget* eyeButton() const { return _eye; }

private:
    UserFormPasswordText(TextController* controller, Rx<bool>& visible, QWidget* eye, Options options,
                         QWidget* parent);

    Rx<bool>& _visible;
    QWidget* _eye;
};
