#include "app/page/dialogs/page_dialogs.h"

#include "app/page/dialogs/family_member_type_sheet.h"
#include "app/page/dialogs/font_scale_panel.h"
#include "app/page/dialogs/invitation_dialog.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/scalable_font_size.h"

QCoro::Task<std::optional<InvitationAnswers>> PageDialogs::askInvitations(
    QList<FamilyResponseMemberInvitingMessage> invitations) {
    co_return co_await InvitationDialog::show(std::move(invitations));
}

QCoro::Task<FamilyMemberType> PageDialogs::askMemberType(FamilyMemberType current) {
    co_return co_await FamilyMemberTypeSheet::show(current);
}

QCoro::Task<void> PageDialogs::showFontScale() {
    DialogContentBuilder builder = [](const DialogContext&) -> QWidget* {
        return new FontScalePanel(ScalableFontSize::scalingFactorValue(), [](double factor) {
            // The theme is registered for good; looked up at each change.
            if (AppTheme* theme = AppTheme::instance()) {
                startGuarded(theme->changeScaleFontSize(factor), QStringLiteral("changeScaleFontSize"));
            }
        });
    };
    BottomDialogOptions options{.initialSize = FontScalePanel::kSheetHeight, .name = QStringLiteral("fontScale")};
    co_await showBottomDialog(std::move(builder), std::move(options));
}
