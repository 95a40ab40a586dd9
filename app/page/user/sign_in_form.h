#pragma once

#include "common/utils/verify_code/verify_code_usage.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;
class TextController;
class UserFormPhoneCodeText;
class UserFormPhoneNumberText;

// The start of the sign-in and password forms: a column named `objectName` with the phone number
// field and the verification code field under it. The page adds its own fields below and checks the
// whole column on submit.
struct SignInForm {
    QWidget* form = nullptr;
    QVBoxLayout* column = nullptr;
    UserFormPhoneNumberText* phone = nullptr;
    UserFormPhoneCodeText* code = nullptr;
};

// `codeNeeded` says whether an empty code is refused now (the sign-in page wants it only while it
// signs in by code).
SignInForm buildSignInForm(const QString& objectName, TextController* phone, TextController* code,
                           VerifyCodeUsage usage, std::function<bool()> codeNeeded);
