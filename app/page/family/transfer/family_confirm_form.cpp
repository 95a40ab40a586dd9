/*
 * Lays out the confirmation form used for deleting and for handing over a ledger, and reports how
 * either one ended. The form does not send the request itself: its button calls `onNext`, and the
 * page then reads the two text controllers and passes its running task to `reported`. That
 * function is static and works without a form object.
 */
#include "app/page/family/transfer/family_confirm_form.h"

#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"

#include <QLabel>
#include <QVBoxLayout>

// The column order is phone, code, the caller's blocks, notice, button and closing line. The
// blocks become children of the form once they are in its layout, so the caller hands over their
// ownership.
FamilyConfirmForm::FamilyConfirmForm(VerifyCodeUsage usage, QList<QWidget*> blocks, QList<S::Text> notice,
                                     std::function<void()> onNext, QWidget* parent)
    : QWidget(parent) {
    const auto s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    UserPhone::Options phoneOptions;
    phoneOptions.keyboard = KeyboardKind::phone;
    _phoneField = new UserPhone(&_phone, s->inputManagerPhoneNumber(), phoneOptions);
    column->addWidget(FamilyPageKit::block(s->creatorsPhone(), _phoneField));
    // The code field also gets the phone field's controller, so both work on the same number and
    // the phone is typed only once.
    _codeField = new UserPhoneCodeText(&_code, s->inputManagerPhoneCodeHint(), &_phone, usage);
    column->addWidget(FamilyPageKit::block(S::current()->familyPhoneVerifyCode(), _codeField));
    for (QWidget* block : blocks) {
        column->addWidget(block);
    }
    // The notice lines are resolved to text here and joined into one label: four entries give one
    // label with three line breaks. The texts are fixed from then on.
    QStringList lines;
    for (S::Text line : notice) {
        lines << s->text(line);
    }
    auto* alert = FamilyPageKit::label(lines.join(QLatin1Char('\n')), TextStyleName::f_14_red);
    alert->setObjectName(QStringLiteral("familyConfirmNotice"));
    column->addWidget(alert);
    auto* next = new UserFormSubmitButton(_buttonLook, S::current()->familyNext(), std::move(onNext));
    next->setObjectName(QStringLiteral("familyConfirmNext"));
    column->addWidget(next);
    auto* agree = FamilyPageKit::label(S::current()->familyAgreeLine(), TextStyleName::f_12_black40);
    agree->setAlignment(Qt::AlignCenter);
    column->addWidget(agree);
}

// Both parameters are taken by value, so the coroutine keeps its own task and text across the wait
// and needs nothing from the form or the caller. An exception from the task is not caught here and
// reaches whoever awaits this.
QCoro::Task<void> FamilyConfirmForm::reported(QCoro::Task<FamilyResult<>> operation, QString done) {
    const FamilyResult<> result = co_await std::move(operation);
    if (result) {
        // The ledger is no longer the user's to open: back to the home screen.
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            routes->backHome();
        }
        ToastUtils::toast(done);
    } else if (result.error().reason() == FamilyError::notPermitted) {
        ToastUtils::error(S::current()->family_manage_privilege());
    } else {
        ErrorReport::show(result.error());
    }
}
