#pragma once

#include "common/ui/form/user_text_base.h"
#include "common/utils/verify_code/verify_code_usage.h"

class GetCodeButton;

// The SMS code field: digits only, exactly 4, no clear button, and the get-code button (f_15_blue1)
// at its end, which reads the phone number from `phone`.
class UserPhoneCodeText : public UserTextBase {
    Q_OBJECT
public:
    UserPhoneCodeText(TextController* controller, const QString& hintText, TextController* phone,
                      VerifyCodeUsage usage, TextController* familyName = nullptr, QWidget* parent = nullptr);

    GetCodeButton* getCodeButton() const { return _button; }

private:
    UserPhoneCodeText(TextController* controller, const QString& hintText, TextController* familyName,
                      GetCodeButton* button, QWidget* parent);

    GetCodeButton* _button;
};
