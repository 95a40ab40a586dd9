/*
 * Turns the outcome of an invitation into toasts and error reports, and tells the caller whether
 * anything went out.
 */
#include "app/page/family/invite/invitation_report.h"

#include "app/core/controller/invitation_share.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"

bool InvitationReport::show(const FamilyResult<FamilyInvitation>& result) {
    if (!result.has_value()) {
        ErrorReport::show(result.error());
        return false;
    }
    const FamilyInvitation& invitation = result.value();
    // The three optionals are tested independently, so one invitation can show several messages in
    // this order.
    if (invitation.invitedPhone) {
        ToastUtils::success(InvitationShare::invitedPhoneText(*invitation.invitedPhone));
    }
    if (invitation.linkInstead) {
        ErrorReport::show(*invitation.linkInstead);
    }
    if (invitation.linkFailed) {
        ErrorReport::show(*invitation.linkFailed);
    }
    return invitation.sent();
}
