/*
 * Builds one form that sets a new password with a phone number and an SMS code, and sends it
 * either as a retrieval or as a change. The _forgotten flag, fixed at construction, picks the
 * title, the code's usage, the consent row and the server call. buildBody wires the text
 * controllers, which are members, into newly made fields; submit validates those fields and then
 * reads the controllers. The requests run under the loading indicator and the page's _life guard,
 * and _submitting holds off a second one meanwhile.
 */
#include "app/page/user/password_page.h"

#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "app/page/user/sign_in_form.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/validation/input_validators.h"

#include <QVBoxLayout>

// No widgets are made here: until buildBody runs, _form is null and submit returns at once.
PasswordPage::PasswordPage(UserController* user, bool forgotten, QWidget* parent)
    : MinePageFrame(forgotten ? QStringLiteral("forgetPasswordPage") : QStringLiteral("changePasswordPage"), parent),
      _user(user),
      _forgotten(forgotten) {}

QString PasswordPage::title() const {
    return _forgotten ? S::current()->passwordRetrieveTitle()
                      : S::current()->passwordChangeTitle();
}

// The comparison is exact, with case and spaces counting: "abc1" and "abc1 " differ. Two empty
// texts match.
std::optional<QString> PasswordPage::matchValidator(const QString& password, const QString& again) {
    if (again == password) {
        return std::nullopt;
    }
    return S::current()->passwordsDiffer();
}

void PasswordPage::buildBody(QVBoxLayout* column) {
    // The route argument is taken once, so a later call of buildBody cannot put the passed number
    // back over what the user has typed since.
    if (_forgotten && !_argumentsRead) {
        _argumentsRead = true;
        const QString passed = getArguments(QStringLiteral("phoneNumber")).toString();
        if (!passed.isEmpty()) {
            _phone.setText(passed);
        }
    }
    _keyboardSink = new QWidget;
    _keyboardSink->setFocusPolicy(Qt::StrongFocus);
    _keyboardSink->setFixedSize(0, 0);
    column->addWidget(_keyboardSink);
    // Adds to the margins already set on the column: a left margin of 10 becomes 40.
    column->setContentsMargins(column->contentsMargins() + QMargins(30, 24, 30, 0));

    const SignInForm signIn =
        buildSignInForm(QStringLiteral("passwordForm"), &_phone, &_code, usage(), [] { return true; });
    _form = signIn.form;
    QVBoxLayout* form = signIn.column;
    _phoneField = signIn.phone;
    _codeField = signIn.code;
    UserFormPasswordText::Options first;
    first.labelText = S::current()->passwordNewLabel();
    first.validator = [](const QString& text) { return passwordValidator(text); };
    _passwordField = new UserFormPasswordText(&_password, _visible, first);
    form->addWidget(_passwordField);
    UserFormPasswordText::Options second;
    second.labelText = S::current()->passwordAgainLabel();
    // Reads the first password when the validator runs, not when the field is built, so a later
    // edit of the first field counts at the next check.
    second.validator = [this](const QString& text) { return matchValidator(_password.text(), text); };
    _againField = new UserFormPasswordText(&_passwordAgain, _visible, second);
    form->addWidget(_againField);
    column->addWidget(_form);
    column->addSpacing(16);
    if (_forgotten) {
        column->addWidget(PrivacyUtils::rowCheckAgreePrivacy(this));
        column->addSpacing(16);
    }
    auto* button = new UserFormSubmitButton(_buttonActive, S::current()->passwordComplete(),
                                            [this] { startGuarded(this->submit(), QStringLiteral("password submit")); });
    button->setObjectName(QStringLiteral("passwordSubmit"));
    _submit = button;
    column->addWidget(_submit);
    column->addStretch(1);
}

void PasswordPage::_closeKeyboard() {
    // A press can arrive before buildBody has made the sink.
    if (_keyboardSink != nullptr) {
        _keyboardSink->setFocus(Qt::OtherFocusReason);
    }
}

void PasswordPage::mousePressEvent(QMouseEvent* event) {
    _closeKeyboard();
    MinePageFrame::mousePressEvent(event);
}

QCoro::Task<void> PasswordPage::submit() {
    if (_form == nullptr || !checkViewsValidator(_form)) {
        co_return;
    }
    if (_forgotten && !PrivacyUtils::checkAgreePrivacy()) {
        ToastUtils::toast(PrivacyUtils::consentRequestText());
        co_return;
    }
    UserController* user = _user;
    // No co_await stands between this test and raising the flag, so two quick taps cannot both
    // pass.
    if (user == nullptr || _submitting) {
        co_return;
    }
    _closeKeyboard();
    _submitting = true;
    // Copies taken before the wait keep later typing out of the request. The password is not
    // trimmed, as spaces may belong to it.
    const QString phone = _phone.text().trimmed();
    const QString code = _code.text().trimmed();
    const QString password = _password.text();
    if (_forgotten) {
        const UserResult<> done = co_await _life.guard(LoadingIndicator::during(user->passwordRetrieve(phone, code, password)));
        // Cleared before the answer is handled, so a refused request leaves the form ready for
        // another try.
        _submitting = false;
        if (!done) {
            ErrorReport::showWithCode(done.error());
        } else {
            ToastUtils::toast(S::current()->retrievePasswordSuccess());
            if (RouteMapBase* routes = RouteMapBase::instance()) {
                co_await _life.guard(routes->back());
            }
        }
        co_return;
    }
    // The change screen stays open whatever the answer.
    const UserResult<> changed = co_await _life.guard(LoadingIndicator::during(user->passwordReset(phone, code, password)));
    _submitting = false;
    if (!changed) {
        ErrorReport::showWithCode(changed.error());
    } else {
        ToastUtils::toast(S::current()->changePasswordSuccess());
    }
}
