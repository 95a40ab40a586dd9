/*
 * Builds the page that deletes one ledger and runs the deletion. The constructor takes the
 * ledger's id from the route and puts a `FamilyConfirmForm` under the app bar; the form's button
 * starts `next()`, which reads phone and code back from that form. The outcome is told by
 * `FamilyConfirmForm::reported`.
 */
#include "app/page/family/transfer/delete_the_family_page.h"

#include "app/core/controller/family_controller.h"
#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/transfer/family_confirm_form.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/router/route_params.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QVBoxLayout>

DeleteTheFamilyPage::DeleteTheFamilyPage(FamilyController* families, QWidget* parent)
    : QWidget(parent), _families(families) {
    setObjectName(QStringLiteral("deleteTheFamilyPage"));
    _familyId = routeIntParam(QStringLiteral("familyId"));
    QVBoxLayout* column = FamilyPageKit::pageColumn(this, new AppBarNormal(S::current()->deleteAccountBook(), this));
    _form = new FamilyConfirmForm(VerifyCodeUsage::deleteFamily, {},
                                  {&S::familyNoticeHead, &S::familyDeleteNotice1, &S::familyDeleteNotice2,
                                   &S::familyDeleteNotice3},
                                  [this] { startGuarded(next(), QStringLiteral("deleteNext")); });
    column->addWidget(_form);
    column->addStretch(1);
}

// Stops before any request when there is no controller or the field check fails. Both texts are
// read from the form while the call is being built, so edits made during the request do not change
// it.
QCoro::Task<void> DeleteTheFamilyPage::next() {
    FamilyController* families = _families;
    if (families == nullptr || !checkViewsValidator(this)) {
        co_return;
    }
    const LifeToken life = _life.token();
    co_await life.guard(FamilyConfirmForm::reported(
        LoadingIndicator::during(families->deleteOwnFamily(_familyId, _form->phone().text(), _form->code().text())),
        S::current()->familyDeleteSuccess()));
}
