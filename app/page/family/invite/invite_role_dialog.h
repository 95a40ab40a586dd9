#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/rx.h"

#include <QString>
#include <QWidget>

class UserTextBase;

// The sheet in which a member invites a person by phone into a ledger: the member offered, the
// phone number, a message (prefilled with the inviter's greeting), three notes, and "取消" / "邀请".
// "邀请" closes the sheet with the answer text {"phone": ..., "message": ...}; the phone's format is
// the server's to judge.
class InviteRoleDialog : public QWidget {
    Q_OBJECT
public:
    InviteRoleDialog(QString familyName, QString memberName, QString nickName, DialogCloser closer,
                     QWidget* parent = nullptr);

    // The JSON text of the answer, its keys in this order.
    static QString answerText(const QString& phone, const QString& message);
    // The greeting the message starts with.
    static QString greeting(const QString& nickName, const QString& familyName);

    TextController& phone() { return _phone; }
    TextController& message() { return _message; }
    UserTextBase* phoneField() const { return _phoneField; }
    // What "邀请" does.
    void invite();

private:
    TextController _phone;
    TextController _message;
    UserTextBase* _phoneField = nullptr;
    DialogCloser _closer;
    Rx<bool> _cancelLook{false};
    Rx<bool> _inviteLook{true};
};
