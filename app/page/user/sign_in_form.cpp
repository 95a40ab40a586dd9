/*
 * Builds the shared start of the two account forms. Both fields sit in a bare, margin-free column,
 * and the phone controller goes to the code field as well.
 */
#include "app/page/user/sign_in_form.h"

#include "app/generated/l10n.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"

#include <QVBoxLayout>

SignInForm buildSignInForm(const QString& objectName, TextController* phone, TextController* code,
                           VerifyCodeUsage usage, std::function<bool()> codeNeeded) {
    SignInForm built;
    // The form is made without a parent, so the caller must place it in a window or delete it.
    built.form = new QWidget;
    built.form->setObjectName(objectName);
    built.column = new QVBoxLayout(built.form);
    built.column->setContentsMargins(0, 0, 0, 0);
    built.column->setSpacing(14);
    built.phone = new UserFormPhoneNumberText(phone);
    built.column->addWidget(built.phone);
    UserFormPhoneCodeText::Options codeOptions;
    // `codeNeeded` is asked at each check, so the answer may change after building. It must hold a
    // function; blanks count as empty.
    codeOptions.validator = [codeNeeded = std::move(codeNeeded)](const QString& text) -> std::optional<QString> {
        if (codeNeeded() && text.trimmed().isEmpty()) {
            return S::current()->inputPhoneVerifyCode();
        }
        return std::nullopt;
    };
    built.code = new UserFormPhoneCodeText(TextStyleName::f_15_blue1, code, phone, usage, codeOptions);
    built.column->addWidget(built.code);
    return built;
}
