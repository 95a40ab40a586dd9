#pragma once

#include "app/core/controller/family_controller.h"
#include "app/core/controller/invitation_share.h"
#include "common/ui/social_share/social_share_types.h"

#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The invitation pieces of the member screens: the invitation kinds and their sheet, the phone
// invitation sheet, the notice that an invitation went out, the invitation link and the dialog that
// hands the link on.
class ShareUtil {
public:
    // Built at each call, so the first label follows the current language.
    static QMap<ShareTypeEnum, ShareTypeItem> fullInviteTypeList();
    // The items of `types` in that order; types without an item are skipped.
    static QList<ShareTypeItem> makeInviteList(const QList<ShareTypeEnum>& types);
    // The kind sheet offering the in-application invitation only; none when cancelled.
    static QCoro::Task<std::optional<ShareTypeEnum>> showInviteType();
    // The phone invitation sheet; the answer text when it was submitted.
    static QCoro::Task<std::optional<QString>> showInviteRole(QString familyName, QString memberName);
    static QCoro::Task<void> showSendInvitationDialog();
    static QString getInviteAddFamilyUrl(const QString& inviteCode);
    // WeChat and QQ where they exist (Android, iOS), copying the link everywhere, last.
    static QList<ShareMethodEnum> inviteShareMethods();
    // The link dialog; the tapped method, none when it was closed.
    static QCoro::Task<std::optional<ShareMethodEnum>> showInviteRoleToPlatfrom(QList<ShareActionItem> actions,
                                                                                QString memberName, bool shared);
    // Offers the methods and shares the invitation page with the chosen one; `notChosen` when closed.
    static QCoro::Task<InvitationShareResult> showInviteRoleToPlatfromDialog(InvitationShareRequest request);

    // Invites a phone number into a member slot of the ledger (none: a new member): the phone sheet,
    // the invitation the controller sends with its answer, then the notice that it went out or (when
    // the server asks for it) the dialog that shares the link instead. `notChosen` when the sheet was
    // closed; InvitationReport tells the rest.
    static QCoro::Task<FamilyResult<FamilyInvitation>> inviteByLocalApp(
        FamilyController& families, qint64 familyId, std::optional<FamilyResponseMember> member,
        std::optional<FamilyResponseDetail> familyDetail = std::nullopt);
};
