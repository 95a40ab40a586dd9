#pragma once

#include "common/ui/social_share/social_share_types.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

#include <QString>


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
};
QB_ENUM_NAMES(InvitationShareError, notChosen)

using InvitationShareResult = Expected<Done, Failure<InvitationShareError>>;

// The invitation link and its texts: what the sharing screens hand on.
class InvitationShare {
public:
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
