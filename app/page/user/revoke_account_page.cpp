/*
 * Takes the user through cancelling the account: a notice page whose button opens the
 * authentication route, then a page that sends an SMS code to the server. submit validates the
 * code field, raises _submitting and hands over to the static _cancelAccount, which works on its
 * own arguments and reaches the page only through a QPointer. After the server confirms, the local
 * sign-out starts, the success dialog shows if the page still exists, the sign-out is awaited and
 * the sign-in page opens. A refusal stops before all of that and leaves the page ready for another
 * try.
 */
#include "app/page/user/revoke_account_page.h"

#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "common/ui/dialog/message_dialog_util.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/form/user_text_base.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/start/app_start_base.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* revokeParagraph(const QString& text, TextStyleName style) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Keeps Qt from detecting rich text in the wording, so a character such as < shows as written.
    label->setTextFormat(Qt::PlainText);
    WidgetStyle::setTextStyle(label, style);
    return label;
}

}  // namespace

RevokeAccountPage::RevokeAccountPage(QWidget* parent) : MinePageFrame(QStringLiteral("revokeAccountPage"), parent) {}

QString RevokeAccountPage::title() const {
    return S::current()->revokeTitle();
}

QStringList RevokeAccountPage::noticeParagraphs() {
    // The name replaces each %s in the fifth paragraph; a translation without one stays as it is.
    // The text goes into a QString of its own there because replace edits in place.
    const QString app = LocaleMessages::get(LocaleKey::appTitle());
    return {
        S::current()->revokeNotice1(),
        S::current()->revokeNotice2(),
        S::current()->revokeNotice3(),
        S::current()->revokeNotice4(),
        QString(S::current()->revokeNotice5()).replace(QStringLiteral("%s"), app),
        S::current()->revokeNotice6(),
    };
}

void RevokeAccountPage::buildBody(QVBoxLayout* column) {
    column->setContentsMargins(column->contentsMargins() + QMargins(20, 20, 20, 0));
    column->setSpacing(12);
    auto* heading = revokeParagraph(S::current()->revokeNoticeHeading(), TextStyleName::f_b_17_black80);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    for (const QString& paragraph : noticeParagraphs()) {
        column->addWidget(revokeParagraph(paragraph, TextStyleName::f_14_black80));
    }
    column->addSpacing(12);
    // A plain label, not a check box, so the button below has no agreement state to test.
    auto* agree = revokeParagraph(S::current()->revokeAgree(), TextStyleName::f_12_blue1);
    agree->setAlignment(Qt::AlignCenter);
    column->addWidget(agree);
    auto* next = new UserFormSubmitButton(_active, S::current()->revokeNext(),
                                          [] { openMineRoute(QStringLiteral("/user/authentication")); });
    next->setObjectName(QStringLiteral("revokeNext"));
    _next = next;
    column->addWidget(_next);
    column->addStretch(1);
}

RevokeAccount2Page::RevokeAccount2Page(UserController* user, AppStartBase* shell, QWidget* parent)
    : MinePageFrame(QStringLiteral("revokeAccount2Page"), parent), _user(user), _shell(shell) {
    // Without a user the number stays empty, and submit returns before sending anything.
    if (user != nullptr) {
        _phone.setText(user->profile().phone.value());
    }
}

QString RevokeAccount2Page::title() const {
    return S::current()->revokeAuthTitle();
}

void RevokeAccount2Page::buildBody(QVBoxLayout* column) {
    column->setContentsMargins(column->contentsMargins() + QMargins(30, 24, 30, 0));
    column->setSpacing(16);
    column->addWidget(revokeParagraph(S::current()->revokeAuthNote(),
                                      TextStyleName::f_14_black80));
    // Holds the input to be checked: submit runs the validators found under this widget, and a
    // null _form tells it that the body is not built yet.
    _form = new QWidget;
    auto* form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    _codeField = new UserPhoneCodeText(&_code, S::current()->inputPhoneVerifyCode(), &_phone, VerifyCodeUsage::revokeAccount);
    form->addWidget(_codeField);
    column->addWidget(_form);
    auto* button = new UserFormSubmitButton(_active, S::current()->revokeSubmit(),
                                            [this] { startGuarded(this->submit(), QStringLiteral("revoke submit")); });
    button->setObjectName(QStringLiteral("revokeSubmit"));
    _submit = button;
    column->addWidget(_submit);
    column->addStretch(1);
}

QCoro::Task<void> RevokeAccount2Page::submit() {
    // The flag is raised below with no co_await in between, so two quick presses send one request.
    if (_form == nullptr || !checkViewsValidator<UserTextBase>(_form) || _submitting) {
        co_return;
    }
    if (_user == nullptr) {
        co_return;
    }
    _submitting = true;
    // The code is copied into the task as it stands now. The page may be gone when this wait ends,
    // so no line after it may touch a member.
    co_await _cancelAccount(_user, _shell, _code.text(), QPointer<RevokeAccount2Page>(this));
}

QCoro::Task<void> RevokeAccount2Page::_cancelAccount(UserController* user, AppStartBase* start, QString code,
                                                     QPointer<RevokeAccount2Page> page) {
    bool revoked = false;
    if (user != nullptr) {
        revoked = (co_await ErrorReport::reported(LoadingIndicator::during(user->revokeAccount(std::move(code))))).has_value();
    }
    // The page may have closed during the request. If it is still there, the flag is cleared after
    // a refusal as well as after a success.
    if (page) {
        page->_submitting = false;
    }
    if (!revoked || start == nullptr) {
        co_return;
    }
    // Departure: the device signs out now, before the five-second dialog, not after it: the stream and calls of the
    // gone account would run on meanwhile, and their refusals sign the user out beneath the dialog a second time.
    auto signOut = start->signOutLocally();
    // With the page gone there is no dialog, and the sign-out is awaited straight away.
    if (page) {
        co_await MessageDialogUtil::showSuccessDialog(S::current()->revokeDone());
    }
    // The sign-in page must not open while the sign-out is still running, so its end is awaited
    // first.
    co_await std::move(signOut);
    start->gotoLoginPage();
}
