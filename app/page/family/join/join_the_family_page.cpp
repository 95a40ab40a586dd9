/*
 * Builds the form for the manager's phone, the ledger's name and the SMS code, and turns a valid
 * form into the arguments of the role page. Each field is built on one of the page's text
 * controllers, and next() reads those controllers, not the widgets. The button starts next(),
 * which checks the form, requests the member slots and hands them on through roleArguments(). A
 * failed check or an empty response ends the step without opening the role page.
 */
#include "app/page/family/join/join_the_family_page.h"

#include "app/core/controller/family_controller.h"
#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/form/user_text.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

QString joinNamesJson(const ImmutableList<QString>& names) {
    // Made an array explicitly: a default-constructed value is null, so an empty list would dump
    // as "null" instead of "[]".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& name : names) {
        list.push_back(name.toStdString());
    }
    return QString::fromStdString(list.dump());
}

}  // namespace

JoinTheFamilyPage::JoinTheFamilyPage(FamilyController* families, QWidget* parent)
    : QWidget(parent), _families(families) {
    setObjectName(QStringLiteral("joinTheFamilyPage"));
    const auto s = S::current();
    QVBoxLayout* column = FamilyPageKit::pageColumn(this, new AppBarNormal(s->joinTheFamily(), this));

    UserPhone::Options phoneOptions;
    phoneOptions.keyboard = KeyboardKind::phone;
    _phoneField = new UserPhone(&_phone, s->inputManagerPhoneNumber(), phoneOptions);
    column->addWidget(FamilyPageKit::block(s->creatorsPhone(), _phoneField));

    UserText::Options nameOptions;
    nameOptions.minLength = 1;
    _nameField = new UserText(&_familyName, S::current()->familyJoinLedgerNameHint(), nameOptions);
    column->addWidget(FamilyPageKit::block(S::current()->familyJoinLedgerName(), _nameField));

    // Besides its own text the code field gets pointers to the phone and ledger-name controllers,
    // so it can reach what they hold at the moment of use, not at construction.
    _codeField = new UserPhoneCodeText(&_code, s->inputManagerPhoneCodeHint(), &_phone, VerifyCodeUsage::joinFamilyApply,
                                       &_familyName);
    column->addWidget(FamilyPageKit::block(S::current()->familyPhoneVerifyCode(), _codeField));
    column->addSpacing(12);

    auto* button = new UserFormSubmitButton(_buttonLook, S::current()->familyNext(),
                                            [this] { startGuarded(next(), QStringLiteral("joinFamilyNext")); });
    button->setObjectName(QStringLiteral("joinNext"));
    column->addWidget(button);
    column->addStretch(1);
}

// Ledger id 42 becomes the text "42"; without an id the key stays in the map with an invalid
// QVariant. Names A and B become the text ["A","B"].
QVariantMap JoinTheFamilyPage::roleArguments(const QString& phone, const QString& code, const QString& familyName,
                                             const FamilyResponseJoinMemberList& memberSlots) {
    return QVariantMap{
        {QStringLiteral("familyCreatorPhone"), phone},
        {QStringLiteral("validateCode"), code},
        {QStringLiteral("familyName"), familyName},
        {QStringLiteral("familyId"), memberSlots.familyId() ? QVariant(QString::number(*memberSlots.familyId())) : QVariant()},
        {QStringLiteral("usedNames"), joinNamesJson(memberSlots.usedNames())},
        {QStringLiteral("notUsedNames"), joinNamesJson(memberSlots.notUsedNames())},
    };
}

QCoro::Task<void> JoinTheFamilyPage::next() {
    if (!checkViewsValidator(this)) {
        co_return;
    }
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    // Taken before the await, because the page may be closed while the request is running.
    const LifeToken life = _life.token();
    // As typed: the server compares the name exactly.
    const QString phone = _phone.text();
    // All three texts are copied before the await, so the role page gets exactly the values the
    // server was asked about, even if the fields are edited meanwhile.
    const QString code = _code.text();
    const QString name = _familyName.text();
    // Wrapped from the inside out: the request, the loading indicator, the error report, then the
    // page's lifetime guard.
    const auto response = co_await life.guard(ErrorReport::reported(LoadingIndicator::during(families->getJoinFamilyMemList(phone, code, name))));
    if (!response) {
        co_return;
    }
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        co_return;
    }
    ToNamedOptions options;
    options.arguments = roleArguments(phone, code, name, *response);
    // The role page ends on the home page or comes back here: nothing to wait for.
    startGuarded(routes->toNamed(QStringLiteral("/family/chooseRole"), std::move(options)), QStringLiteral("chooseRole"));
}
