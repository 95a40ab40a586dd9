#pragma once

#include "common/ui/social_share/social_share_types.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// An invitation link to hand on, with what the receiving application shows of it.
struct InvitationShareRequest {
    QString description;
    QString memberName;  // the member slot offered; empty for a new member
    QString url;
    bool socialMedia = false;  // started from the social-media invitation rather than a failed phone one
    QString thumbnail;         // the inviter's picture address; empty for none
    QString title;
};

// Why an invitation link was not handed on.
enum class InvitationShareError {
    notChosen,  // the user closed the sharing without choosing a way
    notCopied,  // the copy of the link did not take (the copy tells its own outcome)
};
QB_ENUM_NAMES(InvitationShareError, notChosen, notCopied)

using InvitationShareResult = Expected<Done, Failure<InvitationShareError>>;

// What inviting someone into a ledger needs of the sharing screens: the phone-invitation sheet, the
// sharing of an invitation link and the notice that an invitation went out. The sharing screens
// register theirs in the ServiceRegistry under this type; until then `current()` answers with the
// default below.
class InvitationShare {
public:
    virtual ~InvitationShare() = default;

    // The JSON text of {"phone": ..., "message": ...} when the sheet was submitted, else none.
    virtual QCoro::Task<std::optional<QString>> showInviteRole(QString familyName, QString memberName) = 0;
    // Done when the link was handed on; why not otherwise.
    virtual QCoro::Task<InvitationShareResult> showInviteRoleToPlatfromDialog(InvitationShareRequest request) = 0;
    virtual QCoro::Task<void> showSendInvitationDialog() = 0;

    // The registered one, else the default.
    static InvitationShare& current();
    // The web page that accepts an invitation code: the run environment's page address, "#",
    // "/inviteAddFamily", "?inviteCode=" and the code (percent-encoded).
    static QString getInviteAddFamilyUrl(const QString& inviteCode);

    // The invitation page as the share targets take it.
    static SocialShareWebpage webpageOf(const InvitationShareRequest& request);

    // The texts of a shared invitation and of an invitation sent by phone, in the current language.
    static QString inviteTitle();
    static QString inviteDescription(const QString& nickName, const QString& familyName);
    static QString invitedPhoneText(const QString& phone);
};

// The default: on Android and iOS the link goes through the share sheet (WeChat, QQ or a copy); on
// the desktop there are no social applications, so the link is copied, and only a copy the
// clipboard reads back counts. The sent notice is the kit's success message. There is no phone
// sheet without the sharing screens: it answers none.
class DefaultInvitationShare : public InvitationShare {
public:
    QCoro::Task<std::optional<QString>> showInviteRole(QString familyName, QString memberName) override;
    QCoro::Task<InvitationShareResult> showInviteRoleToPlatfromDialog(InvitationShareRequest request) override;
    QCoro::Task<void> showSendInvitationDialog() override;
};
