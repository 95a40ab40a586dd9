/*
 * Builds the page that hands a ledger over to another member and runs the transfer.
 * `pickManager()` lets the user choose among the candidates and stores the result in `_chosen`,
 * with the name shown in a field; `next()` needs that choice besides a valid form before it sends
 * the request. The shared `FamilyConfirmForm` supplies phone, code and button, and reports the
 * outcome.
 */
#include "app/page/family/transfer/transfer_the_family_page.h"

#include "app/core/controller/family_controller.h"
#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/transfer/family_confirm_form.h"
#include "app/page/family/transfer/family_dialog_util.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_text_with_suffix_icon.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The manager block is built first because the form takes it in its constructor and places it
// between the code field and the notice.
TransferTheFamilyPage::TransferTheFamilyPage(FamilyController* families, QWidget* parent)
    : QWidget(parent), _families(families) {
    setObjectName(QStringLiteral("transferTheFamilyPage"));
    _familyId = routeIntParam(QStringLiteral("familyId"));
    QVBoxLayout* column =
        FamilyPageKit::pageColumn(this, new AppBarNormal(S::current()->transferAccountBook(), this));

    // The new manager: a read-only field with no length limit, so any member name fits.
    auto* block = new QWidget;
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(8);
    auto* label = FamilyPageKit::label(
        S::current()->familyNewManager() +
            QStringLiteral("<span style=\"color:%1\"> * </span>").arg(KitStyle::color(PaletteColor::c_red).name()),
        TextStyleName::f_14_black60);
    // The label holds a span that colours the star, so it must be read as rich text; as plain text
    // the tags would be shown.
    label->setTextFormat(Qt::RichText);
    blockColumn->addWidget(label);
    auto* field = new UserTextWithSuffixIcon(&_managerName, S::current()->familyChooseNewManager(), _pickerOpen,
                                             [this] { startGuarded(pickManager(), QStringLiteral("pickManager")); });
    field->setObjectName(QStringLiteral("newManagerField"));
    blockColumn->addWidget(field);

    _form = new FamilyConfirmForm(VerifyCodeUsage::transferFamily, {block},
                                  {&S::familyNoticeHead, &S::familyTransferNotice1, &S::familyTransferNotice2,
                                   &S::familyTransferNotice3, &S::familyTransferNotice4},
                                  [this] { startGuarded(next(), QStringLiteral("transferNext")); });
    column->addWidget(_form);
    column->addStretch(1);
}

// Runs from opening the picker to storing the result. `_pickerOpen` is true for that whole time,
// and the choice and its displayed name are replaced together at the end, so they cannot drift
// apart.
QCoro::Task<void> TransferTheFamilyPage::pickManager() {
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    _pickerOpen.set(true);
    const LifeToken life = _life.token();
    std::optional<FamilyResponseMember> picked;
    try {
        // The current choice goes in as the preselected pair. Before the first pick it has the
        // ledger but no member: no row is named by it, yet the list passed on is not empty.
        const std::optional<qint64> current = _chosen ? std::optional<qint64>(_chosen->memId()) : std::nullopt;
        const FamilyResult<FamilyResponseDetail> candidates = families->transferCandidates(_familyId);
        if (candidates) {
            const std::optional<SelectedFamilyAndMember> chosen =
                co_await life.guard(FamilyDialogUtil::showSelectFamilyAndMemberDialog2(
                    {*candidates}, {SelectedFamilyAndMember(_familyId, current)}));
            // The sheet returns only ids, so the member is looked up in the controller. Closing
            // the sheet with member 5 chosen returns 5 again, and that member is read afresh.
            picked = chosen ? families->findMember(chosen->memId()) : std::nullopt;
        } else if (candidates.error().reason() == FamilyError::noCandidates) {
            ToastUtils::toast(S::current()->familyNoTransferMember());
        }
    } catch (const std::exception& error) {
        // The chevron turns back and the choice is cleared; the page's end passes through.
        Log::e(QStringLiteral("pickManager: ") + QString::fromUtf8(error.what()));
    }
    // Reached after a pick, after an error result and after a caught exception alike, which is why
    // the handler above does not return: the flag must be reset on each of these ways.
    _chosen = picked;
    _managerName.setText(picked ? picked->name().value_or(QString()) : QString());
    _pickerOpen.set(false);
}

// The form is checked first and the chosen member second, so the toast about a missing manager
// appears only once the field check has passed.
QCoro::Task<void> TransferTheFamilyPage::next() {
    FamilyController* families = _families;
    if (families == nullptr || !checkViewsValidator(this)) {
        co_return;
    }
    // `_chosen` decides here, not the text in the field, since the request needs the member's id.
    // The test also guards the access to `_chosen` in the call below.
    if (!_chosen) {
        ToastUtils::toast(S::current()->familyChooseNewManager());
        co_return;
    }
    const LifeToken life = _life.token();
    co_await life.guard(FamilyConfirmForm::reported(
        LoadingIndicator::during(families->transferOwnFamily(_familyId, _form->phone().text(), _form->code().text(),
                                                             _chosen->memId())),
        S::current()->familyTransferSuccess()));
}
