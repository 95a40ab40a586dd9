/*
 * Builds the sheet that collects a phone number and a message, and packs both into one JSON text.
 * The input fields work on the text controllers `_phone` and `_message`, so `invite()` reads the
 * entries from those rather than from the widgets. The sheet ends through its closer: cancelling
 * closes it without a value, a complete entry submits the JSON.
 */
#include "app/page/family/invite/invite_role_dialog.h"

#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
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

// An ordered JSON object keeps the keys as inserted; the plain `nlohmann::json` would sort them
// and put `message` first. Phone `123` and message `hi` give `{"phone":"123","message":"hi"}`.
// Quotes and line breaks in the message are escaped by `dump()`.
QString InviteRoleDialog::answerText(const QString& phone, const QString& message) {
    nlohmann::ordered_json answer;
    answer["phone"] = phone.toStdString();
    answer["message"] = message.toStdString();
    return QString::fromStdString(answer.dump());
}

// Both names are joined in without separators, so any spacing has to come from the translated
// texts. An empty nickname leaves the greeting starting with the opening text.
QString InviteRoleDialog::greeting(const QString& nickName, const QString& familyName) {
    return nickName + S::current()->familyInviteMessageOpening() + familyName +
           S::current()->familyInviteMessageClosing();
}

InviteRoleDialog::InviteRoleDialog(QString familyName, QString memberName, QString nickName, DialogCloser closer,
                                   QWidget* parent)
    : QWidget(parent), _message(greeting(nickName, familyName)), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("inviteRoleDialog"));
    QVBoxLayout* column = FamilyPageKit::sheetColumn(this);
    auto* who = FamilyPageKit::label(S::current()->familyInvitee() + memberName, TextStyleName::f_b_15_black80);
    who->setObjectName(QStringLiteral("inviteeName"));
    column->addWidget(who);

    UserPhone::Options phoneOptions;
    phoneOptions.autofocus = true;
    _phoneField = new UserPhone(&_phone, S::current()->familyInviteePhoneHint(), phoneOptions);
    column->addWidget(_phoneField);
    column->addWidget(FamilyPageKit::label(S::current()->familyInviteMessageLabel(), TextStyleName::f_14_black60));
    UserText::Options messageOptions;
    messageOptions.maxLines = 4;
    messageOptions.maxLength = kInviteMessageMax;
    column->addWidget(new UserText(&_message, S::current()->familyInviteMessageHint(), messageOptions));
    // The notes are listed as pointers to `S` members and resolved through the current `S`, so
    // they appear in the language in use when the sheet is built.
    for (S::Text note : {&S::familyInviteNote1, &S::familyInviteNote2, &S::familyInviteNote3}) {
        column->addWidget(FamilyPageKit::label(S::current()->text(note), TextStyleName::f_12_black40));
    }
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new UserFormSubmitButton(_cancelLook, S::current()->familyCancel(), [this] { _closer.close(); }, 44);
    cancel->setObjectName(QStringLiteral("inviteCancel"));
    auto* invite = new UserFormSubmitButton(
        _inviteLook, S::current()->familyInviteButton(), [this] { this->invite(); }, 44);
    invite->setObjectName(QStringLiteral("inviteSubmit"));
    // The stretch factors share the row 1 to 2, which makes the invite button about twice as wide
    // as cancel.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(invite, 2);
    column->addLayout(buttons);
}

// Each refusal returns before the closer is touched, so the sheet stays open and keeps what was
// typed.
void InviteRoleDialog::invite() {
    if (_phone.text().isEmpty()) {
        ToastUtils::toast(S::current()->familyInvitePhoneEmpty());
        return;
    }
    if (_message.text().isEmpty()) {
        ToastUtils::toast(S::current()->familyInviteMessageEmpty());
        return;
    }
    _closer.submit(answerText(_phone.text(), _message.text()));
}
