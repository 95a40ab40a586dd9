#pragma once

#include "app/core/controller/invitation_answers.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "common/ui/dialog/dialog_route.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

// The content of the pending-invitations dialog: a header with its title and a close cross, one
// block per invitation (the inviter's picture and name, Agree and Refuse, the title and the message
// in a framed box) and the Confirm button. Every invitation starts as agreed.
//
// Confirm closes the dialog with the answers (InvitationAnswers); the cross asks whether to skip
// the invitations and, when confirmed, closes both dialogs with false.
class InvitationDialog : public QWidget {
    Q_OBJECT
public:
    InvitationDialog(QList<FamilyResponseMemberInvitingMessage> invitations, DialogCloser closer,
                     QWidget* parent = nullptr);

    // Shows the dialog centred over the current page: the answers it was confirmed with, none when it
    // was closed otherwise.
    static QCoro::Task<std::optional<InvitationAnswers>> show(QList<FamilyResponseMemberInvitingMessage> invitations);

    InvitationAnswers answers() const;
    // What the buttons do, for the views above and for tests.
    void confirm();
    void askSkip();

    QSize sizeHint() const override;

private:
    QWidget* _block(const FamilyResponseMemberInvitingMessage& invitation, Rx<bool>& agree, bool first);

    QList<FamilyResponseMemberInvitingMessage> _invitations;
    std::vector<std::unique_ptr<Rx<bool>>> _answers;
    DialogCloser _closer;
    Rx<bool> _confirmActive{true};
};
