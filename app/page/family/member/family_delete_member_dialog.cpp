/*
 * Asks the manager for an SMS code and removes one ledger member with it. Callers use show(),
 * which opens the sheet and waits for the value it closes with. The confirm button runs confirm(),
 * which validates the input, sends the request and closes the sheet with true only after a
 * response. Closing without that value counts as no removal, so a caller needs to look only at the
 * returned operation.
 */
#include "app/page/family/member/family_delete_member_dialog.h"

#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FamilyDeleteMemberDialog::FamilyDeleteMemberDialog(FamilyController* families, qint64 familyId, qint64 memId,
                                                   QString phone, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _families(families), _familyId(familyId), _memId(memId), _phone(std::move(phone)), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("familyDeleteMemberDialog"));
    const auto s = S::current();
    QVBoxLayout* column = FamilyPageKit::sheetColumn(this);
    auto* head = new QHBoxLayout;
    auto* cross = new QLabel;
    cross->setPixmap(KitIcons::pixmap(KitGlyph::close, 22, KitStyle::color(PaletteColor::c_black80), devicePixelRatioF()));
    // Closes without a value, which show() reads as no removal.
    auto* close = new TapArea(cross, {.onTap = [this] { _closer.close(); }});
    close->setObjectName(QStringLiteral("deleteMemberClose"));
    head->addWidget(close);
    auto* title = FamilyPageKit::label(s->familyRemoveMemeber(), TextStyleName::f_b_17_black80);
    title->setAlignment(Qt::AlignCenter);
    head->addWidget(title, 1);
    // Matches the 22 pixels of the cross on the left, so that the title is centred in the sheet
    // and not just in the space beside the cross.
    head->addSpacing(22);
    column->addLayout(head);
    column->addWidget(FamilyPageKit::label(s->familyMemberRemoveTitle(), TextStyleName::f_14_black80));
    auto* phoneLine = FamilyPageKit::label(s->familyManagerPhoneNumber() + QStringLiteral(" ") + _phone.text(),
                                           TextStyleName::f_14_black60);
    phoneLine->setObjectName(QStringLiteral("deleteMemberPhone"));
    column->addWidget(phoneLine);
    // The field gets pointers to both controllers: the typed code lands in _code, where confirm()
    // reads it, and the number comes from _phone, which the line above also displays.
    _codeField = new UserPhoneCodeText(&_code, s->inputManagerPhoneCodeHint(), &_phone,
                                       VerifyCodeUsage::removeFamilyMember);
    column->addWidget(_codeField);
    auto* button = new UserFormSubmitButton(_buttonLook, S::current()->familyConfirm(),
                                            [this] { startGuarded(confirm(), QStringLiteral("deleteMember")); });
    button->setObjectName(QStringLiteral("deleteMemberConfirm"));
    column->addWidget(button);
    column->addStretch(1);
}

QCoro::Task<void> FamilyDeleteMemberDialog::confirm() {
    FamilyController* families = _families;
    // The validators below this sheet run first, so an invalid code never reaches the request.
    if (families == nullptr || !checkViewsValidator(this)) {
        co_return;
    }
    // Taken before the wait, because the sheet can be closed while the request runs and _closer is
    // used afterwards.
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(ErrorReport::reported(
        LoadingIndicator::during(families->memberDelete(_familyId, _memId, _code.text())),
        S::current()->familyMemberDeletePrompt()));
    if (response) {
        // This true is the signal that show() turns into a removal; every other way of closing
        // must leave it out.
        _closer.close(QVariant(true));
    }
}

QCoro::Task<OperationEnum> FamilyDeleteMemberDialog::show(FamilyController* families, QString phone, qint64 familyId,
                                                           qint64 memId) {
    BottomDialogOptions options;
    options.name = QStringLiteral("FamilyDeleteMemberDialog");
    options.fitContent = true;
    // The values are captured by copy, so the builder does not depend on this function's
    // variables. The closer comes from the dialog's context and is the sheet's only way to end the
    // wait below.
    DialogContentBuilder builder = [families, familyId, memId, phone](const DialogContext& context) -> QWidget* {
        return new FamilyDeleteMemberDialog(families, familyId, memId, phone, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    // The variant true gives delete_. An invalid variant, as when the sheet closes without a
    // value, converts to false and gives none.
    co_return result.toBool() ? OperationEnum::delete_ : OperationEnum::none;
}
