#pragma once

#include "common/ui/form/user_form_text_base.h"

// The phone-number form field: "请输入手机号码" / "Input phone number", "+86" in front (f_14_black60,
// 30 pixels wide), digits only, 11 at most, the phone-number check.
class UserFormPhoneNumberText : public UserFormTextBase {
    Q_OBJECT
public:
    explicit UserFormPhoneNumberText(TextController* controller, std::optional<TextStyle> hintStyle = std::nullopt,
                                     std::optional<TextStyle> labelStyle = std::nullopt, QWidget* parent = nullptr);
};
