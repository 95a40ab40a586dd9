/*
 * Builds the sheet that offers share targets for an invitation link and closes with the tapped
 * one. The constructor picks the explanation above the targets, and a tap runs `choose()`, which
 * submits the method through the closer.
 */
#include "app/page/family/invite/invite_role_to_platfrom_dialog.h"

#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/social_share/share_action_page.h"

#include <QVBoxLayout>

InviteRoleToPlatfromDialog::InviteRoleToPlatfromDialog(QList<ShareActionItem> actions, QString memberName, bool shared,
                                                       DialogCloser closer, QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("inviteRoleToPlatfromDialog"));
    QVBoxLayout* column = FamilyPageKit::sheetColumn(this);
    column->addWidget(FamilyPageKit::label(S::current()->familyInvitee() + memberName, TextStyleName::f_b_15_black80));
    // `shared` only selects the wording: true says that the link was made and adds the three
    // notes, false explains in two lines that the person could not be reached. The targets below
    // are the same either way.
    if (shared) {
        column->addWidget(FamilyPageKit::label(S::current()->familyInviteLinkMade(), TextStyleName::f_14_black80));
        for (S::Text note : {&S::familyInviteNote1, &S::familyInviteNote2, &S::familyInviteNote3}) {
            column->addWidget(FamilyPageKit::label(S::current()->text(note), TextStyleName::f_12_black40));
        }
    } else {
        column->addWidget(FamilyPageKit::label(S::current()->familyInviteUnreachable1(), TextStyleName::f_14_black80));
        column->addWidget(FamilyPageKit::label(S::current()->familyInviteUnreachable2(), TextStyleName::f_14_black80));
    }
    auto* targets = new ShareActionPage(std::move(actions), [this](ShareMethodEnum method) { choose(method); }, this);
    targets->setObjectName(QStringLiteral("inviteShareTargets"));
    column->addWidget(targets);
    column->addStretch(1);
}

// Submitting, unlike closing, is what lets the awaiting caller tell a choice from a dismissed
// sheet.
void InviteRoleToPlatfromDialog::choose(ShareMethodEnum method) {
    _closer.submit(method);
}
