#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/verify_code/verify_code_usage.h"

#include <qcoro/qcorotask.h>

class UserController;
class UserFormPasswordText;
class UserFormPhoneCodeText;
class UserFormPhoneNumberText;

// A new password set with an SMS code: the phone number, the code, the new password twice (one eye
// shows or hides both) and the submit button. The forgotten-password screen also needs the consent
// and returns to the sign-in page once the server took the password; the change screen stays open.
class PasswordPage : public MinePageFrame {
    Q_OBJECT
public:
    TextController& phone() { return _phone; }
    TextController& code() { return _code; }
    TextController& password() { return _password; }
    TextController& passwordAgain() { return _passwordAgain; }
    UserFormPhoneNumberText* phoneField() const { return _phoneField; }
    UserFormPhoneCodeText* codeField() const { return _codeField; }
    UserFormPasswordText* passwordField() const { return _passwordField; }
    UserFormPasswordText* passwordAgainField() const { return _againField; }
    QWidget* form() const { return _form; }
    QWidget* submitButton() const { return _submit; }
    VerifyCodeUsage usage() const { return _forgotten ? VerifyCodeUsage::forgetPassword : VerifyCodeUsage::editPassword; }

    // The submit button, awaitable for tests.
    QCoro::Task<void> submit();

    // Nothing when `again` equals `password`, else the text saying they differ.
    static std::optional<QString> matchValidator(const QString& password, const QString& again);

protected:
    PasswordPage(UserController* user, bool forgotten, QWidget* parent);
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _closeKeyboard();

    UserController* _user;
    bool _forgotten;
    bool _argumentsRead = false;
    TextController _phone;
    TextController _code;
    TextController _password;
    TextController _passwordAgain;
    Rx<bool> _visible{false};
    Rx<bool> _buttonActive{true};
    bool _submitting = false;
    QWidget* _form = nullptr;
    UserFormPhoneNumberText* _phoneField = nullptr;
    UserFormPhoneCodeText* _codeField = nullptr;
    UserFormPasswordText* _passwordField = nullptr;
    UserFormPasswordText* _againField = nullptr;
    QWidget* _submit = nullptr;
    QWidget* _keyboardSink = nullptr;
    Lifetime _life;
};

// "/user/forget_password", with the argument map {"phoneNumber": text}.
class ForgetPassword : public PasswordPage {
    Q_OBJECT
public:
    explicit ForgetPassword(UserController* user, QWidget* parent = nullptr) : PasswordPage(user, true, parent) {}
};

// "/user/change_password", for the signed-in user.
class ChangePasswordPage : public PasswordPage {
    Q_OBJECT
public:
    explicit ChangePasswordPage(UserController* user, QWidget* parent = nullptr) : PasswordPage(user, false, parent) {}
};
