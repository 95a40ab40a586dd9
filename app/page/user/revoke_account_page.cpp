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
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* revokeParagraph(const QString& text, TextStyleName style) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    WidgetStyle::setTextStyle(label, style);
    return label;
}

}  // namespace

RevokeAccountPage::RevokeAccountPage(QWidget* parent) : MinePageFrame(QStringLiteral("revokeAccountPage"), parent) {}

QString RevokeAccountPage::title() const {
    return zhEn(QStringLiteral("注销账号"), QStringLiteral("Cancel account"));
}

QStringList RevokeAccountPage::noticeParagraphs() {
    const QString app = LocaleMessages::get(LocaleKey::appTitle());
    return {
        QStringLiteral("1.注销成功后数据将无法恢复，登录账号会被释放，可以再次进行注册，重新注册后将是一个新账号。"),
        QStringLiteral("2.注销后，昵称、账本和角色名释放后可能会被系统锁定或被其它用户使用。如您重新注册，想使用之前的昵称可以尝试提交，结果请以界面提示为准。"),
        QStringLiteral("3.账号内所有创建的账本，账本中所有角色和记账，在注销后都会被删除，账本内的用户将无法看见您创建的账本。"),
        QStringLiteral("4.账号内所有已加入的账本，在账号注销后，您的角色和记账信息将会保留，但与您的手机号解除关联。角色可以再次被邀请，其它账号用户加入后可以使用该角色。"),
        QStringLiteral("5.对于您在") + app +
            QStringLiteral("平台内公开发布的所有内容，如发帖、回帖等信息（论坛功能待开发中）。在您注销账户后，该内容将转为匿名发布状态继续保留在") +
            app + QStringLiteral("平台。如您需要删除该内容的，请您务必在申请账号注销前自行删除或联系客服处理。"),
        QStringLiteral("6.注销账号并不代表账号注销前的行为和相关责任得到任何形式的豁免和减轻，账号注销后产生的任何后果与本平台无关。"),
    };
}

void RevokeAccountPage::buildBody(QVBoxLayout* column) {
    column->setContentsMargins(column->contentsMargins() + QMargins(20, 20, 20, 0));
    column->setSpacing(12);
    auto* heading = revokeParagraph(QStringLiteral("注销须知"), TextStyleName::f_b_17_black80);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    for (const QString& paragraph : noticeParagraphs()) {
        column->addWidget(revokeParagraph(paragraph, TextStyleName::f_14_black80));
    }
    column->addSpacing(12);
    auto* agree = revokeParagraph(QStringLiteral("点击下一步，即表示您已阅读并同意"), TextStyleName::f_12_blue1);
    agree->setAlignment(Qt::AlignCenter);
    column->addWidget(agree);
    auto* next = new UserFormSubmitButton(_active, zhEn(QStringLiteral("下一步"), QStringLiteral("Next")), [] { openMineRoute(QStringLiteral("/user/authentication")); });
    next->setObjectName(QStringLiteral("revokeNext"));
    _next = next;
    column->addWidget(_next);
    column->addStretch(1);
}

RevokeAccount2Page::RevokeAccount2Page(QWidget* parent) : MinePageFrame(QStringLiteral("revokeAccount2Page"), parent) {
    if (auto* user = ServiceRegistry::instance().find<UserController>()) {
        _phone.setText(user->profile().phone.value());
    }
}

QString RevokeAccount2Page::title() const {
    return zhEn(QStringLiteral("身份验证"), QStringLiteral("Authentication"));
}

void RevokeAccount2Page::buildBody(QVBoxLayout* column) {
    column->setContentsMargins(column->contentsMargins() + QMargins(30, 24, 30, 0));
    column->setSpacing(16);
    column->addWidget(revokeParagraph(QStringLiteral("一旦注销后，数据将无法恢复，所以需要验证您是否由本人操作。"),
                                      TextStyleName::f_14_black80));
    _form = new QWidget;
    auto* form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    _codeField = new UserPhoneCodeText(&_code, S::current()->inputPhoneVerifyCode(), &_phone, VerifyCodeUsage::revokeAccount);
    form->addWidget(_codeField);
    column->addWidget(_form);
    auto* button = new UserFormSubmitButton(_active, zhEn(QStringLiteral("提交"), QStringLiteral("Submit")),
                                            [this] { startGuarded(this->submit(), QStringLiteral("revoke submit")); });
    button->setObjectName(QStringLiteral("revokeSubmit"));
    _submit = button;
    column->addWidget(_submit);
    column->addStretch(1);
}

QCoro::Task<void> RevokeAccount2Page::submit() {
    if (_form == nullptr || !checkViewsValidator<UserTextBase>(_form) || _submitting) {
        co_return;
    }
    if (ServiceRegistry::instance().find<UserController>() == nullptr) {
        co_return;
    }
    _submitting = true;
    co_await _cancelAccount(_code.text(), QPointer<RevokeAccount2Page>(this));
}

QCoro::Task<void> RevokeAccount2Page::_cancelAccount(QString code, QPointer<RevokeAccount2Page> page) {
    auto* user = ServiceRegistry::instance().find<UserController>();
    const bool revoked = user != nullptr && co_await user->revokeAccount(std::move(code));
    if (page) {
        page->_submitting = false;
    }
    const auto start = ServiceRegistry::instance().findShared<AppStartBase>();
    if (!revoked || !start) {
        co_return;
    }
    // The account is gone on the server: this device lets go of it now, not after the dialog.
    auto signOut = start->signOutLocally();
    if (page) {
        co_await MessageDialogUtil::showSuccessDialog(
            zhEn(QStringLiteral("已成功注销账号"), QStringLiteral("Revoke account success.")));
    }
    co_await std::move(signOut);
    if (auto shell = ServiceRegistry::instance().findShared<AppStartBase>()) {
        shell->gotoLoginPage();
    }
}
