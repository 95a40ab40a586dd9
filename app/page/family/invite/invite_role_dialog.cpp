#include "app/page/family/invite/invite_role_dialog.h"

#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/kit/family_texts.h"
#include "common/ui/form/user_phone.h"
#include "common/ui/form/user_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/toast/toast_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

constexpr int kInviteMessageMax = 100;

}  // namespace

QString InviteRoleDialog::answerText(const QString& phone, const QString& message) {
    nlohmann::ordered_json answer;
    answer["phone"] = phone.toStdString();
    answer["message"] = message.toStdString();
    return QString::fromStdString(answer.dump());
}

QString InviteRoleDialog::greeting(const QString& nickName, const QString& familyName) {
    return nickName + FamilyText::inviteMessageOpening.text() + familyName + FamilyText::inviteMessageClosing.text();
}

InviteRoleDialog::InviteRoleDialog(QString familyName, QString memberName, QString nickName, DialogCloser closer,
                                   QWidget* parent)
    : QWidget(parent), _message(greeting(nickName, familyName)), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("inviteRoleDialog"));
    QVBoxLayout* column = FamilyPageKit::sheetColumn(this);
    auto* who = FamilyPageKit::label(FamilyText::invitee.text() + memberName, TextStyleName::f_b_15_black80);
    who->setObjectName(QStringLiteral("inviteeName"));
    column->addWidget(who);

    UserPhone::Options phoneOptions;
    phoneOptions.autofocus = true;
    _phoneField = new UserPhone(&_phone, FamilyText::inviteePhoneHint.text(), phoneOptions);
    column->addWidget(_phoneField);
    column->addWidget(FamilyPageKit::label(FamilyText::inviteMessageLabel.text(), TextStyleName::f_14_black60));
    UserText::Options messageOptions;
    messageOptions.maxLines = 4;
    messageOptions.maxLength = kInviteMessageMax;
    column->addWidget(new UserText(&_message, FamilyText::inviteMessageHint.text(), messageOptions));
    for (const KitTextPair& note : {FamilyText::inviteNote1, FamilyText::inviteNote2, FamilyText::inviteNote3}) {
        column->addWidget(FamilyPageKit::label(note.text(), TextStyleName::f_12_black40));
    }
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new UserFormSubmitButton(_cancelLook, FamilyText::cancel.text(), [this] { _closer.close(); }, 44);
    cancel->setObjectName(QStringLiteral("inviteCancel"));
    auto* invite = new UserFormSubmitButton(_inviteLook, FamilyText::inviteButton.text(), [this] { this->invite(); }, 44);
    invite->setObjectName(QStringLiteral("inviteSubmit"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(invite, 2);
    column->addLayout(buttons);
}

void InviteRoleDialog::invite() {
    if (_phone.text().isEmpty()) {
        ToastUtils::toast(FamilyText::invitePhoneEmpty.text());
        return;
    }
    if (_message.text().isEmpty()) {
        ToastUtils::toast(FamilyText::inviteMessageEmpty.text());
        return;
    }
    _closer.submit(answerText(_phone.text(), _message.text()));
}
