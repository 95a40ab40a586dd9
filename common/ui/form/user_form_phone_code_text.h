#pragma once

#include "common/ui/form/user_form_text_base.h"
#include "common/utils/verify_code/verify_code_usage.h"

class GetCodeButton;

// The SMS code form field: "请输入手机验证码" / "Input phone verify code", digits only, 4 at most,
// the caller's check or else "not empty once trimmed", and the get-code button (in `getCodeStyle`)
// at its end, reading the phone number from `phone`.
class UserFormPhoneCodeText : public UserFormTextBase {
    Q_OBJECT
public:
    struct Options {
        std::optional<TextStyle> hintStyle = std::nullopt;
        std::optional<TextStyle> labelStyle = std::nullopt;
        Validator validator = {};
    };

    UserFormPhoneCodeText(TextStyleName getCodeStyle, TextController* controller, TextController* phone,
                          VerifyCodeUsage usage, Options options, QWidget* parent = nullptr);
    UserFormPhoneCodeText(TextStyleName getCodeStyle, TextController* controller, TextController* phone,
                          VerifyCodeUsage usage, QWidget* parent = nullptr)
        : UserFormPhoneCodeText(getCodeStyle, controller, phone, usage, Options{}, parent) {}

    GetCodeButton* getCodeButton() const { return _button; }

private:
    UserFormPhoneCodeText(TextController* controller, GetCodeButton* button, Options options, QWidget* parent);

    GetCodeButton* _button;
};
