/*
 * Runs the user's side of inviting someone into a ledger, by phone number or by a shared link.
 * Each sheet is awaited and its result reduced to an optional, where an empty one means that the
 * user gave up. `inviteByLocalApp()` ties the steps together: it checks the ledger, asks for phone
 * and message, lets the controller send the invitation, then shows the notice or the link sheet,
 * depending on what came back.
 */
#include "app/page/family/invite/share_util.h"

#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "app/page/family/invite/invite_role_dialog.h"
#include "app/page/family/invite/invite_role_to_platfrom_dialog.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/social_share/share_task_type_dialog.h"
#include "common/ui/social_share/social_share_util.h"
#include "common/ui/style/kit_panel.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/runtime/service_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Initial sheet sizes given as rates, used for `initialRateSize` rather than as fixed heights.
constexpr double kInviteRoleSheetRate = 0.62;
constexpr double kInviteLinkSheetRate = 0.6;

// The notice that an invitation went out: the picture, the text and a full-width "确定".
class InvitationSentPanel : public KitPanel {
public:
    // The button only closes the panel and carries no value, since the code awaiting this notice
    // has nothing to decide from it.
    explicit InvitationSentPanel(DialogCloser closer) : KitPanel(PaletteColor::c_white, 12), _closer(std::move(closer)) {
        setObjectName(QStringLiteral("invitationSentDialog"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(14);
        UrlImageOptions picture;
        picture.url = QStringLiteral("assets/images/invitation.png");
        picture.fit = BoxFit::contain;
        picture.showProgress = false;
        auto* image = new UrlImage(picture, this);
        image->setFixedSize(160, 164);
        column->addWidget(image, 0, Qt::AlignHCenter);
        auto* text = FamilyPageKit::label(S::current()->familyInvitationSent(), TextStyleName::f_15_black80, this);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* button = new UserFormSubmitButton(_look, S::current()->familyConfirm(), [this] { _closer.close(); }, 44);
        button->setObjectName(QStringLiteral("invitationSentConfirm"));
        column->addWidget(button);
    }

private:
    DialogCloser _closer;
    Rx<bool> _look{true};
};

}  // namespace

QMap<ShareTypeEnum, ShareTypeItem> ShareUtil::fullInviteTypeList() {
    return {
        {ShareTypeEnum::none, ShareTypeItem{ShareTypeEnum::none, S::current()->addFamilyRole()}},
        {ShareTypeEnum::toLocalApp, ShareTypeItem{ShareTypeEnum::toLocalApp, S::current()->familyInviteInApp()}},
        {ShareTypeEnum::toSocialPlatform,
         ShareTypeItem{ShareTypeEnum::toSocialPlatform, S::current()->familyInviteByLink()}},
    };
}

// The result follows `types`, not the key order of the map: link before in-application stays that
// way, and a type listed twice appears twice.
QList<ShareTypeItem> ShareUtil::makeInviteList(const QList<ShareTypeEnum>& types) {
    const QMap<ShareTypeEnum, ShareTypeItem> table = fullInviteTypeList();
    QList<ShareTypeItem> out;
    for (const ShareTypeEnum type : types) {
        if (table.contains(type)) {
            out << table.value(type);
        }
    }
    return out;
}

QCoro::Task<std::optional<ShareTypeEnum>> ShareUtil::showInviteType() {
    co_return co_await showShareTaskTypeDialog(makeInviteList({ShareTypeEnum::toLocalApp}));
}

// Returns the JSON text built by `InviteRoleDialog::answerText()`, passed on unparsed. The
// nickname is read before the sheet opens; without a registered `UserController` it is empty and
// the greeting simply lacks the inviter's name.
QCoro::Task<std::optional<QString>> ShareUtil::showInviteRole(QString familyName, QString memberName) {
    auto* users = ServiceRegistry::instance().find<UserController>();
    const QString nickName = users != nullptr ? users->nickName() : QString();
    BottomDialogOptions options;
    options.initialRateSize = kInviteRoleSheetRate;
    options.name = QStringLiteral("InviteRole");
    // The names are captured by value, so the builder does not depend on this function's variables
    // when the dialog code runs it.
    DialogContentBuilder builder = [familyName, memberName, nickName](const DialogContext& context) -> QWidget* {
        return new InviteRoleDialog(familyName, memberName, nickName, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    const auto answer = operationValueOf<QString>(result);
    // Three outcomes count as giving up: a result that is no operation with a text, an operation
    // other than submit (such as the cancel button), and a submit without a value.
    if (!answer || answer->operation != OperationEnum::submit || !answer->value) {
        co_return std::nullopt;
    }
    co_return answer->value;
}

QCoro::Task<void> ShareUtil::showSendInvitationDialog() {
    CenterDialogOptions options;
    options.name = QStringLiteral("InvitationSent");
    // The panel has a fixed picture and a short text, so the dialog takes its size from the
    // content instead of a rate.
    options.fitContent = true;
    DialogContentBuilder builder = [](const DialogContext& context) -> QWidget* {
        return new InvitationSentPanel(context.closer);
    };
    co_await showCenterDialog(std::move(builder), std::move(options));
}

QString ShareUtil::getInviteAddFamilyUrl(const QString& inviteCode) {
    return InvitationShare::getInviteAddFamilyUrl(inviteCode);
}

// On a native mobile platform this gives wechat, qq, copyLink; elsewhere copyLink alone. The list
// is therefore never empty, and the link sheet has at least one method to offer.
QList<ShareMethodEnum> ShareUtil::inviteShareMethods() {
    QList<ShareMethodEnum> methods;
    if (PlatformUtil::isNativeMobile()) {
        methods << ShareMethodEnum::wechat << ShareMethodEnum::qq;
    }
    methods << ShareMethodEnum::copyLink;
    return methods;
}

QCoro::Task<std::optional<ShareMethodEnum>> ShareUtil::showInviteRoleToPlatfrom(QList<ShareActionItem> actions,
                                                                               QString memberName, bool shared) {
    BottomDialogOptions options;
    options.initialRateSize = kInviteLinkSheetRate;
    options.name = QStringLiteral("InviteRoleToPlatfrom");
    // `shared` goes through to the sheet unchanged, where it selects the explanation shown above
    // the targets.
    DialogContentBuilder builder = [actions, memberName, shared](const DialogContext& context) -> QWidget* {
        return new InviteRoleToPlatfromDialog(actions, memberName, shared, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    const auto chosen = operationValueOf<ShareMethodEnum>(result);
    // The same rule as for the phone sheet: only a submit that carries a method counts as a
    // choice.
    if (!chosen || chosen->operation != OperationEnum::submit || !chosen->value) {
        co_return std::nullopt;
    }
    co_return chosen->value;
}

// Success here means that a method was chosen and sharing was started, not that the link reached
// anyone. `request.socialMedia` becomes the sheet's `shared` flag.
QCoro::Task<InvitationShareResult> ShareUtil::showInviteRoleToPlatfromDialog(InvitationShareRequest request) {
    QList<ShareActionItem> rows = SocialShareUtil::makeActionList(inviteShareMethods());
    const std::optional<ShareMethodEnum> method =
        co_await showInviteRoleToPlatfrom(std::move(rows), request.memberName, request.socialMedia);
    if (!method) {
        co_return InvitationShareResult::failure(InvitationShareError::notChosen);
    }
    // Handed on without waiting: copying the link toasts its own outcome.
    startGuarded(SocialShareUtil::shareWebpage(InvitationShare::webpageOf(request), *method),
                 QStringLiteral("shareWebpage"));
    co_return Done{};
}

QCoro::Task<FamilyResult<FamilyInvitation>> ShareUtil::inviteByLocalApp(
    FamilyController& families, qint64 familyId, std::optional<FamilyResponseMember> member,
    std::optional<FamilyResponseDetail> familyDetail) {
    using Answer = FamilyResult<FamilyInvitation>;
    // The ledger is settled before any sheet opens, so a refusal reaches the caller without the
    // user filling in a form for nothing.
    const FamilyResult<FamilyResponseDetail> ledger = families.invitingLedger(familyId, familyDetail);
    if (!ledger) {
        co_return Answer::failure(ledger.error());
    }
    // Read here because `member` is moved into the controller call further down. Without a member,
    // or with one that has no name, the sheet shows only the invitee label.
    const QString memberName = member ? member->name().value_or(QString()) : QString();
    const std::optional<QString> sheet = co_await showInviteRole(ledger->familyName(), memberName);
    if (!sheet) {
        co_return familyRefused<FamilyInvitation>(FamilyError::notChosen);
    }
    // The loading indicator covers just the controller call; the sheets before and after it wait
    // for the user and must stay usable.
    FamilyResult<FamilyInvitation> invited =
        co_await LoadingIndicator::during(
            families.memberInviteByLocalApp(familyId, std::move(member), *sheet, *ledger));
    if (!invited) {
        co_return invited;
    }
    // Worked on as a separate value because the outcome of the link sheet may still have to be
    // recorded in it.
    FamilyInvitation invitation = *invited;
    if (invitation.invitedPhone) {
        co_await showSendInvitationDialog();
    }
    // Tested apart from `invitedPhone`, so when both are set the notice is closed first and the
    // link sheet follows.
    if (invitation.link) {
        const InvitationShareResult shared = co_await showInviteRoleToPlatfromDialog(*invitation.link);
        // Giving up on the link does not turn the whole result into a failure. It is noted in
        // `linkFailed`, so the caller still gets the other fields, and `InvitationReport::show()`
        // can report the reason.
        if (!shared) {
            // Given up without sharing.
            invitation.linkFailed = Failure<FamilyError>(FamilyError::notChosen);
        }
    }
    co_return Answer(std::move(invitation));
}
