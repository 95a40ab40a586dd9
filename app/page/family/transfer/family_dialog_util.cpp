/*
 * Opens the member choice as a bottom sheet and turns the way it was closed into a pair or
 * nothing. A submitted pair wins; any other ending falls back to the choice passed in.
 */
#include "app/page/family/transfer/family_dialog_util.h"

#include "app/page/family/transfer/select_family_member_dialog.h"
#include "common/ui/dialog/show_dialog.h"

namespace {

constexpr double kSelectMemberSheetRate = 0.4;

}  // namespace

QCoro::Task<std::optional<SelectedFamilyAndMember>> FamilyDialogUtil::showSelectFamilyAndMemberDialog2(
    QList<FamilyResponseDetail> families, QList<SelectedFamilyAndMember> selected) {
    BottomDialogOptions options;
    options.initialRateSize = kSelectMemberSheetRate;
    options.name = QStringLiteral("familyAndMemberDialog");
    // The lists are captured as copies, so the builder does not depend on this function's
    // parameters, and `selected` is still there for the fallback below.
    DialogContentBuilder builder = [families, selected](const DialogContext& context) -> QWidget* {
        return new SelectFamilyMemberDialog(families, selected, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    const auto chosen = operationValueOf<SelectedFamilyAndMember>(result);
    // With (7, 3) selected, tapping member 5 of ledger 7 gives (7, 5), while the cross gives (7,
    // 3) again.
    if (chosen && chosen->operation == OperationEnum::submit && chosen->value) {
        co_return chosen->value;
    }
    if (selected.isEmpty()) {
        co_return std::nullopt;
    }
    co_return selected.first();
}
