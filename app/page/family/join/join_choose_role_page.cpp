/*
 * Lets a user who is joining a family pick a free role name or type one, and sends the
 * application. The constructor reads the route arguments and builds the page; `_selected` then
 * drives the rest, holding an index into the free names or -1 for a typed name. `select()` changes
 * it and `_refresh()` brings the chip colours and the name field in line. `submit()` takes the
 * name from `roleName()`, checks it, applies, reloads the families and goes home. A page opened
 * without its required arguments leaves again once it is shown.
 */
#include "app/page/family/join/join_choose_role_page.h"

#include "app/core/controller/family_controller.h"
#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_text.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/validation/input_validators.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A rounded name chip; a selectable one is highlighted while selected.
KitPanel* joinRoleChip(const QString& text) {
    auto* chip = new KitPanel(PaletteColor::c_grayF2, 16);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(14, 6, 14, 6);
    row->addWidget(FamilyPageKit::label(text, TextStyleName::f_14_black80, chip));
    return chip;
}

// Chips in rows that wrap at `perRow`.
QWidget* joinRoleChipRows(const QList<QWidget*>& chips) {
    // Seven chips make rows of 3, 3 and 1.
    constexpr int perRow = 3;
    auto* out = new QWidget;
    auto* column = new QVBoxLayout(out);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QHBoxLayout* row = nullptr;
    for (qsizetype i = 0; i < chips.size(); ++i) {
        if (i % perRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(8);
            column->addLayout(row);
        }
        row->addWidget(chips.at(i));
        // The stretch closes each row, after indexes 2, 5 and 6 in the case of seven chips. It
        // keeps the chips at the left at their own width, also in a last row that is not full.
        if (i % perRow == perRow - 1 || i == chips.size() - 1) {
            row->addStretch(1);
        }
    }
    return out;
}

}  // namespace

// Missing or malformed JSON, or JSON that is no array, gives an empty list, so the name arguments
// are optional. An array entry that is not a string becomes an empty name.
QStringList JoinChooseRolePage::decodeNames(const QVariant& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toString().toUtf8());
    QStringList out;
    for (const QJsonValue& value : document.array()) {
        out << value.toString();
    }
    return out;
}

JoinChooseRolePage::JoinChooseRolePage(FamilyController* families, QWidget* parent)
    : QWidget(parent), _families(families) {
    setObjectName(QStringLiteral("joinChooseRolePage"));
    const QVariant phone = getArguments(QStringLiteral("familyCreatorPhone"));
    const QVariant code = getArguments(QStringLiteral("validateCode"));
    const QVariant familyName = getArguments(QStringLiteral("familyName"));
    // The test is for missing arguments, not for empty texts. The two name lists are left out of
    // it because the page works without them.
    _hasArguments = !phone.isNull() && !code.isNull() && !familyName.isNull();
    _phone = phone.toString();
    _code = code.toString();
    _familyName = familyName.toString();
    _usedNames = decodeNames(getArguments(QStringLiteral("usedNames")));
    _notUsedNames = decodeNames(getArguments(QStringLiteral("notUsedNames")));
    // The first free name is preselected; with no free names, -1 selects typing.
    _selected.set(_notUsedNames.isEmpty() ? -1 : 0);

    QVBoxLayout* column = FamilyPageKit::pageColumn(this, new AppBarNormal(S::current()->chooseRole(), this));
    QString prompt = S::current()->familyRolePrompt();
    if (!_notUsedNames.isEmpty()) {
        prompt += S::current()->familyRolePromptFree();
    }
    column->addWidget(FamilyPageKit::label(prompt, TextStyleName::f_14_black80));

    QList<QWidget*> free;
    QStringList labels = _notUsedNames;
    // The extra "other" chip makes sense only next to free names. Without any, no chips are built
    // and the name field is the only way to enter a role.
    if (!_notUsedNames.isEmpty()) {
        labels << S::current()->familyOther();
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Two free names give three labels with the indexes 0, 1 and -1, so the last chip selects
        // the typed name.
        const int index = i < _notUsedNames.size() ? int(i) : -1;
        auto* tap = new TapArea(joinRoleChip(labels.at(i)), {.onTap = [this, index] { select(index); }});
        tap->setObjectName(QStringLiteral("roleChip_%1").arg(index));
        // `_refresh()` reads this property back to find the chip that matches the selection.
        tap->setProperty("roleIndex", index);
        tap->setCursor(Qt::PointingHandCursor);
        _chips << tap;
        free << tap;
    }
    if (!free.isEmpty()) {
        column->addWidget(joinRoleChipRows(free));
    }

    UserText::Options nameOptions;
    _nameField = new UserText(&_name, S::current()->inputFamilyRole(), nameOptions);
    column->addWidget(_nameField);

    column->addSpacing(8);
    column->addWidget(FamilyPageKit::label(S::current()->familyRoleUsedHeading(), TextStyleName::f_14_black60));
    QList<QWidget*> used;
    for (const QString& name : _usedNames) {
        used << joinRoleChip(name);
    }
    auto* usedRows = joinRoleChipRows(used);
    usedRows->setObjectName(QStringLiteral("usedRoleChips"));
    column->addWidget(usedRows);
    column->addSpacing(12);

    auto* button = new UserFormSubmitButton(_buttonLook, S::current()->familySubmit(),
                                            [this] { startGuarded(submit(), QStringLiteral("joinFamilySubmit")); });
    button->setObjectName(QStringLiteral("roleSubmit"));
    column->addWidget(button);
    column->addStretch(1);
    // Has to come after the chips and `_nameField` exist, since it colours the first and shows or
    // hides the second.
    _refresh();
}

// A widget can be shown more than once, so `_leaving` keeps the toast and the step back from being
// repeated.
void JoinChooseRolePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_hasArguments || _leaving) {
        return;
    }
    // Nothing to apply with: say so and return to where the page came from.
    _leaving = true;
    ToastUtils::toast(S::current()->familyJoinRoleMissing());
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("chooseRoleBack"));
    }
}

void JoinChooseRolePage::select(int index) {
    _selected.set(index);
    _refresh();
}

// With no free names the field is shown whatever the selection, as there is nothing else to choose
// from.
bool JoinChooseRolePage::nameFieldShown() const {
    return _selected.value() < 0 || _notUsedNames.isEmpty();
}

// With the free names A and B, index 1 gives B and -1 gives the typed text. The upper bound sends
// an index outside the list to the typed text as well.
QString JoinChooseRolePage::roleName() const {
    const int index = _selected.value();
    if (index >= 0 && index < _notUsedNames.size()) {
        return _notUsedNames.at(index);
    }
    return _name.text();
}

void JoinChooseRolePage::_refresh() {
    for (QWidget* tap : std::as_const(_chips)) {
        // The stored widget is the tap area; the coloured panel is looked up inside it.
        auto* chip = tap->findChild<KitPanel*>();
        const bool chosen = tap->property("roleIndex").toInt() == _selected.value();
        if (chip != nullptr) {
            chip->setFill(chosen ? PaletteColor::c_yellow : PaletteColor::c_grayF2);
        }
    }
    _nameField->setVisible(nameFieldShown());
}

QCoro::Task<void> JoinChooseRolePage::submit() {
    if (!_hasArguments) {
        co_return;
    }
    const QString role = roleName();
    // A validator returns the text of its refusal, or nothing when the name passes. The check
    // against the names in use runs only after the name is known not to be empty, so there is one
    // reason at a time.
    std::optional<QString> refusal = notEmptyValidator(role, S::current()->inputFamilyRole());
    if (!refusal) {
        refusal = cantExistValidator(_usedNames, role);
    }
    if (refusal) {
        ToastUtils::waring(*refusal);
        _nameField->editor()->setFocus();
        ToastUtils::toast(*refusal);
        co_return;
    }
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    // Taken before the first wait, because the page can be closed while a request is running. Both
    // waits below go through its guard, and `families` is a local copy, so the reload does not
    // read it from the page.
    const LifeToken life = _life.token();
    auto apply = LoadingIndicator::during(families->memberApply(_phone, _code, _familyName, role));
    const auto applied = co_await life.guard(ErrorReport::reported(std::move(apply)));
    // A failed application leaves the page open with its selection and text, ready for another
    // try.
    if (!applied) {
        co_return;
    }
    ToastUtils::success(S::current()->applyJoinFamilyPrompt());
    // The application has already gone through, so a failed reload is only reported and the way
    // home is taken regardless.
    ErrorReport::show(co_await life.guard(LoadingIndicator::during(families->loadRemoteFamilies(true))));
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        routes->backHome();
    }
}
