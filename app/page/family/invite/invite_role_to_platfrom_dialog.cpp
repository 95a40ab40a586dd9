#include "app/page/family/invite/invite_role_to_platfrom_dialog.h"

#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/kit/family_texts.h"
#include "common/ui/social_share/share_action_page.h"

#include <QVBoxLayout>

InviteRoleToPlatfromDialog::InviteRoleToPlatfromDialog(QList<ShareActionItem> actions, QString memberName, bool shared,
                                                       DialogCloser closer, QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("inviteRoleToPlatfromDialog"));
    QVBoxLayout* column = FamilyPageKit::sheetColumn(this);
    column->addWidget(FamilyPageKit::label(FamilyText::invitee.text() + memberName, TextStyleName::f_b_15_black80));
    if (shared) {
        column->addWidget(FamilyPageKit::label(FamilyText::inviteLinkMade.text(), TextStyleName::f_14_black80));
        for (const KitTextPair& note : {FamilyText::inviteNote1, FamilyText::inviteNote2, FamilyText::inviteNote3}) {
            column->addWidget(FamilyPageKit::label(note.text(), TextStyleName::f_12_black40));
        }
    } else {
        column->addWidget(FamilyPageKit::label(FamilyText::inviteUnreachable1.text(), TextStyleName::f_14_black80));
        column->addWidget(FamilyPageKit::label(FamilyText::inviteUnreachable2.text(), TextStyleName::f_14_black80));
    }
    auto* targets = new ShareActionPage(std::move(actions), [this](ShareMethodEnum method) { choose(method); }, this);
    targets->setObjectName(QStringLiteral("inviteShareTargets"));
    column->addWidget(targets);
    column->addStretch(1);
}

void InviteRoleToPlatfromDialog::choose(ShareMethodEnum method) {
    _closer.submit(method);
}
