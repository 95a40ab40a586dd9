#pragma once

#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppStartBase;
class QLabel;
class UserController;
class UserFormPasswordText;
class UserFormPhoneCodeText;
class UserFormPhoneNumberText;
class UserFormSubmitButton;

// The sign-in page ("/login"): a phone number with an SMS code (a new number is registered) or with
// a password, the consent row, and the sign-in button; after a successful sign-in the user's data
// loads and the page stack becomes the home page alone. The consent dialog opens with the page
// unless the user agreed in this run. The back key leaves the application when pressed twice within
// two seconds.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    enum class Mode { loginByCode, loginByPwd };

    LoginPage(UserController* user, AppStartBase* shell, QWidget* parent = nullptr);
    ~LoginPage() override;

    Mode mode() const { return _mode; }
    void setMode(Mode mode);

    TextController& phone() { return _phone; }
    TextController& code() { return _code; }
    TextController& password() { return _password; }

    UserFormPhoneNumberText* phoneField() const { return _phoneField; }
    UserFormPhoneCodeText* codeField() const { return _codeField; }
    UserFormPasswordText* passwordField() const { return _passwordField; }
    QWidget* codeTab() const { return _codeTab; }
    QWidget* passwordTab() const { return _passwordTab; }
    QWidget* forgetPasswordLink() const { return _forgetLink; }
    UserFormSubmitButton* submitButton() const { return _submit; }
    QWidget* autoRegisterHint() const { return _autoRegisterHint; }

    // The sign-in button: validates the form, then submits in the current mode. Awaitable for tests.
    QCoro::Task<void> login();
    // The forgotten-password link: opens its page with the phone number when it is valid.
    QCoro::Task<void> gotoForgetPassword();
    // The system back action: true when the page (and so the application) is left.
    bool handleBack();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> _submitIn(Mode mode);
    void _closeKeyboard();
    void _applyMode();
    void _layoutColumn();

    Mode _mode = Mode::loginByCode;
    TextController _phone;
    TextController _code;
    TextController _password;
    Rx<bool> _passwordVisible{false};
    Rx<bool> _buttonActive{true};
    bool _submitting = false;

    QWidget* _column = nullptr;
    QWidget* _form = nullptr;
    QWidget* _codeTab = nullptr;
    QWidget* _passwordTab = nullptr;
    UserFormPhoneNumberText* _phoneField = nullptr;
    UserFormPhoneCodeText* _codeField = nullptr;
    UserFormPasswordText* _passwordField = nullptr;
    QWidget* _forgetRow = nullptr;
    QWidget* _forgetLink = nullptr;
    UserFormSubmitButton* _submit = nullptr;
    QWidget* _autoRegisterHint = nullptr;
    // Holds the focus while no field has it, so the on-screen keyboard closes.
    QWidget* _keyboardSink = nullptr;
    QPixmap _background;
    UserController* _user;
    AppStartBase* _shell;
    Lifetime _life;
};
