/*
 * Builds the editor that adds a member to a ledger or changes one, and runs its actions. The
 * constructor reads the route first, then fills the name, birthday and type from the cached member
 * or the route parameters, and only then creates the fields bound to those values. The pickers
 * write their results back into the same values, and submit() reads them when it sends the
 * request. The rights are worked out anew through rules() whenever saving or deleting starts, so
 * they follow the cached ledger and not the state at opening. Each action is a coroutine that
 * takes a life token before its first wait.
 */
#include "app/page/family/member/add_family_role_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/dialogs/family_member_type_sheet.h"
#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/member/family_delete_member_dialog.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_text.h"
#include "common/ui/form/user_text_with_suffix_icon.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kEditorAvatar = 72;
// The latest birthday offered: two years ahead.
constexpr qint64 kEditorBirthdayAheadSeconds = 63072000;

// Tries the two spellings in turn: "2024/03/05" matches the first format, "2024-03-05" fails it
// and matches the second. Empty or other text gives an invalid QDateTime, which chooseBirthday()
// passes on as the picker's start.
QDateTime editorDateOf(const QString& text) {
    for (const QString& format : {QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid()) {
            return date.startOfDay();
        }
    }
    return {};
}

}  // namespace

// Compares the value with the enum's values by the text enumText() gives for each; the fallback
// keeps a bad route parameter from failing the page.
FamilyMemberType AddFamilyRolePage::typeOfParameter(const QVariant& value) {
    return enumParse(EnumNames<FamilyMemberType>::values(), value, [](FamilyMemberType v) { return enumText(v); })
        .value_or(FamilyMemberType::family);
}

AddFamilyRolePage::AddFamilyRolePage(FamilyController* families, UserController* user, QWidget* parent)
    : QWidget(parent), _families(families), _user(user) {
    setObjectName(QStringLiteral("addFamilyRolePage"));
    const auto s = S::current();
    _memId = routeIntParam(QStringLiteral("memId"));
    _action = routeEnumParam<OperationEnum>(QStringLiteral("action")).value_or(OperationEnum::add);
    // Looked up only for a positive id, so in add mode without an id the fields are filled from
    // the route alone.
    const std::optional<FamilyResponseMember> member =
        families != nullptr && _memId > 0 ? families->findMember(_memId) : std::nullopt;
    // The cached member's own ledger wins over the route's familyId; the route counts only when
    // the member is not found.
    _familyId = member ? member->familyId() : routeIntParam(QStringLiteral("familyId"));
    // A cached member without a name gives an empty field: the route's name is used only when
    // there is no cached member at all. The birthday below follows the same rule.
    _name.setText(member ? member->name().value_or(QString()) : getParam(QStringLiteral("name"), ValueKind::text).toString());
    _birthday.setText(member ? member->birthday().value_or(QString())
                             : getParam(QStringLiteral("birthday"), ValueKind::text).toString());
    // Unlike the name and birthday, the type comes from the route even when the member is cached,
    // so a route to the editor has to carry it or family is preselected.
    _type.set(typeOfParameter(getParamValue(QStringLiteral("type"))));
    _typeText.setText(getFamilyMemberTypeName(_type.value()));

    AppBarNormal::Options bar;
    const bool editing = _action == OperationEnum::edit;
    // Every editor of a member carries the action; it checks the manager when tapped (the role can
    // change while the page is open), and does nothing for anybody else.
    if (editing) {
        bar.actions << FamilyPageKit::barAction(QStringLiteral("assets/images/delete.png"), QStringLiteral("memberDeleteAction"),
                                                [this] { startGuarded(deleteMember(), QStringLiteral("memberDelete")); });
    }
    QVBoxLayout* column = FamilyPageKit::pageColumn(
        this, new AppBarNormal(_action == OperationEnum::add ? s->addFamilyRole() : s->changeFamilyRole(), bar, this));

    // The picture with the camera badge.
    auto* avatarBox = new QWidget;
    // The box is 8 larger than the picture so that the badge can overhang its corner: 72 + 8 = 80,
    // and the badge starts at 72 - 16 = 56 and ends at 56 + 24 = 80. Changing one of these sizes
    // means changing the others.
    avatarBox->setFixedSize(kEditorAvatar + 8, kEditorAvatar + 8);
    _avatar = FamilyPageKit::memberAvatar(member, kEditorAvatar, avatarBox);
    _avatar->move(0, 0);
    UrlImageOptions camera;
    camera.url = QStringLiteral("assets/images/camera.png");
    camera.showProgress = false;
    auto* badge = new UrlImage(camera);
    badge->setFixedSize(24, 24);
    auto* cameraTap = new TapArea(badge, {.onTap = [this] { startGuarded(chooseAvatar(), QStringLiteral("avatar")); }},
                                  avatarBox);
    cameraTap->setObjectName(QStringLiteral("memberCamera"));
    cameraTap->setGeometry(kEditorAvatar - 16, kEditorAvatar - 16, 24, 24);
    column->addWidget(avatarBox, 0, Qt::AlignHCenter);

    // These limits are what the validator check in submit() relies on; the request itself does not
    // test the length again.
    UserText::Options nameOptions;
    nameOptions.minLength = 1;
    nameOptions.maxLength = kNameMax;
    _nameField = new UserText(&_name, S::current()->familyMemberNameHint(), nameOptions);
    column->addWidget(FamilyPageKit::block(S::current()->familyMemberName(), _nameField));

    UserText::Options birthdayOptions;
    // The user cannot type here; a tap opens the picker, so a new date arrives in the format
    // chooseBirthday() writes.
    birthdayOptions.readOnly = true;
    birthdayOptions.onTap = [this] { startGuarded(chooseBirthday(), QStringLiteral("birthday")); };
    auto* birthdayField = new UserText(&_birthday, S::current()->familyBirthdayHint(), birthdayOptions);
    birthdayField->setObjectName(QStringLiteral("memberBirthday"));
    column->addWidget(FamilyPageKit::block(S::current()->familyBirthday(), birthdayField));

    // The field shows _typeText, while submit() sends _type. The two are separate values, so
    // whoever sets one must set the other, as the constructor and chooseType() do.
    auto* typeField = new UserTextWithSuffixIcon(&_typeText, S::current()->familyMemberTypeHint(), _typeSheetOpen,
                                                 [this] { startGuarded(chooseType(), QStringLiteral("memberType")); });
    typeField->setObjectName(QStringLiteral("memberTypeField"));
    column->addWidget(FamilyPageKit::block(s->memberType(), typeField));
    column->addSpacing(16);

    auto* button = new UserFormSubmitButton(_buttonLook, S::current()->familySubmit(),
                                            [this] { startGuarded(submit(), QStringLiteral("memberSubmit")); });
    button->setObjectName(QStringLiteral("memberSubmit"));
    // Half the page's width, followed as the page resizes.
    button->setFixedWidth(std::max(width() / 2, 1));
    _submitButton = button;
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void AddFamilyRolePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pointer is null until the constructor has made the button, so an earlier resize is
    // ignored. A width of 375 gives 187, and a width of 0 or 1 is raised to 1.
    if (_submitButton != nullptr) {
        _submitButton->setFixedWidth(std::max(width() / 2, 1));
    }
}

// Gives nothing when there is no controller, when the room is not found or not listed, or when the
// room has no ledger detail yet; rules() passes that absence on.
std::optional<FamilyResponseDetail> AddFamilyRolePage::_ledger() const {
    FamilyController* families = _families;
    const auto room = families != nullptr ? listedOnly(families->roomDirectory().find(_familyId)) : nullptr;
    return room ? room->familyDetail() : std::nullopt;
}

// Nothing is cached here: the ledger, the member and the current user are read at each call, so a
// result should not be kept across a wait.
FamilyMemberRules AddFamilyRolePage::rules() const {
    FamilyController* families = _families;
    const auto member = families != nullptr && _memId > 0 ? families->findMember(_memId) : std::nullopt;
    return FamilyMemberRules::of(_ledger(), member, UserProfileBase::currentUserId());
}

QCoro::Task<void> AddFamilyRolePage::submit() {
    FamilyController* families = _families;
    // Any action other than add and edit ends here without a message, so the else branch below can
    // only mean edit.
    if (families == nullptr || (_action != OperationEnum::add && _action != OperationEnum::edit)) {
        co_return;
    }
    // The fields are checked before the rights, so an invalid name stops the save before the
    // privilege message or any request.
    if (!checkViewsValidator<UserText>(this)) {
        co_return;
    }
    // Checked when it runs: a route may name any member. A member the cache does not hold is still
    // sent by its id, for the manager.
    if (!rules().maySave(_action == OperationEnum::add)) {
        ToastUtils::error(S::current()->family_manage_privilege());
        co_return;
    }
    // Taken before the first wait. The code after a guarded wait uses members without testing that
    // the page still exists, so a new wait placed before member access needs the same guard.
    const LifeToken life = _life.token();
    bool saved = false;
    if (_action == OperationEnum::add) {
        // A new member is sent with the ledger's id only, while the update below also names the
        // member. In both, _file is empty unless a picture was chosen on this page.
        const auto response = co_await life.guard(
            ErrorReport::reported(LoadingIndicator::during(families->memberAdd(_familyId, _name.text(), _type.value(),
                                                                               _birthday.text(), _file)),
                                  S::current()->addFamilyRolePrompt()));
        saved = response.has_value();
    } else {
        saved = (co_await life.guard(ErrorReport::reported(
                     LoadingIndicator::during(families->memberUpdate(_familyId, _memId, _name.text(), _type.value(),
                                                                     _birthday.text(), _file)),
                     S::current()->familyMemberUpdateSuccess())))
                    .has_value();
    }
    // Without a response the page stays open with everything the user entered, ready for another
    // try.
    if (saved) {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            co_await life.guard(routes->back(QVariant::fromValue(OperationEnum::refresh)));
        }
    }
}

QCoro::Task<void> AddFamilyRolePage::deleteMember() {
    const FamilyMemberRules can = rules();
    if (_action != OperationEnum::edit || !can.isAdminUser) {
        co_return;
    }
    // The manager's own entry cannot be removed. This is tested before the sheet opens, so no SMS
    // code is asked for in vain.
    if (can.isAdminMember) {
        ToastUtils::error(S::current()->familyRemoveManagerError());
        co_return;
    }
    const LifeToken life = _life.token();
    // The manager check above has passed, so the signed-in user's number is the manager's number.
    // Without a user controller an empty number is passed.
    const OperationEnum done = co_await life.guard(FamilyDeleteMemberDialog::show(
        _families, _user != nullptr ? _user->profile().phone.value() : QString(), _familyId, _memId));
    if (done != OperationEnum::delete_) {
        co_return;
    }
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        co_return;
    }
    // The member is gone: the editor closes, then the page beneath it (the member's view) with refresh.
    co_await life.guard(routes->back());
    co_await routes->back(QVariant::fromValue(OperationEnum::refresh));
}

QCoro::Task<void> AddFamilyRolePage::chooseType() {
    // The field was given this flag when it was built, so it can show that the sheet is open; it
    // is cleared once the choice has been stored.
    _typeSheetOpen.set(true);
    const LifeToken life = _life.token();
    // The sheet returns a plain type and not an optional, so whatever it returns is written to
    // both the value and its text.
    const FamilyMemberType chosen = co_await life.guard(FamilyMemberTypeSheet::show(_type.value()));
    _type.set(chosen);
    _typeText.setText(getFamilyMemberTypeName(chosen));
    _typeSheetOpen.set(false);
}

QCoro::Task<void> AddFamilyRolePage::chooseBirthday() {
    DatePickerScrollOptions options;
    // The span is 730 days of 86400 seconds, not two calendar years: counted from 1 March 2023 it
    // ends on 28 February 2025, because a leap day lies between.
    options.maxEndDate = QDateTime::currentDateTime().addSecs(kEditorBirthdayAheadSeconds);
    const LifeToken life = _life.token();
    const std::optional<QDateTime> date =
        co_await life.guard(DateTimeDialogUtil::datePickerScrollBottom(editorDateOf(_birthday.text()), true, options));
    _birthday.setText(date ? DateTimeUtil::formatDateString(*date) : QString());
}

QCoro::Task<void> AddFamilyRolePage::chooseAvatar() {
    const LifeToken life = _life.token();
    const std::optional<SelectedFile> file =
        co_await life.guard(FileDialogUtil::singleImagePickerDialog(S::current()->chooseIconImage(), 1.0));
    if (!file) {
        co_return;
    }
    // Kept before the bytes are read, since submit() sends the file itself; the decoded image
    // below serves only the preview.
    _file = file;
    const std::optional<QByteArray> bytes = co_await life.guard(file->getBytes());
    const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
    // Unreadable bytes and bytes that are no known image format both end as a null image, and the
    // previous avatar then stays on screen.
    if (!picture.isNull()) {
        _avatar->showImage(picture);
    }
}
