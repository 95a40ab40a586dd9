// The family controller's invitations, sharing and member pickers.

#include "app/core/controller/family_controller.h"

#include "app/core/controller/app_dialogs.h"
#include "app/core/controller/family_member_picker.h"
#include "app/core/controller/invitation_share.h"
#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

UserController* familyInvitationUsers() {
    return ServiceRegistry::instance().find<UserController>();
}

// The phone sheet's answer: {"phone": ..., "message": ...}. Anything else gives none.
std::optional<std::pair<QString, QString>> familyInvitationReadSheet(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QString phone = object.value(QStringLiteral("phone")).toString();
    if (phone.isEmpty()) {
        return std::nullopt;
    }
    return std::pair{phone, object.value(QStringLiteral("message")).toString()};
}

}  // namespace

std::optional<FamilyResponseDetail> FamilyController::_detailOf(qint64 familyId,
                                                               const std::optional<FamilyResponseDetail>& given) const {
    return given ? given : _cachedDetail(familyId);
}

QCoro::Task<FamilyResult<FamilyInvitationAnswers>> FamilyController::processMyInvitingMessage() {
    Log::d(QStringLiteral("processMyInvitingMessage..."));
    const LifeToken life = _life.token();
    // The API class names the signed-in user itself.
    const auto response = co_await life.guard(_api().memberInvitingMessage());
    if (!response.status()) {
        co_return familyRequestFailed<FamilyInvitationAnswers>(response);
    }
    FamilyInvitationAnswers answered;
    if (!response.data() || response.data()->isEmpty()) {
        co_return answered;
    }
    QList<FamilyResponseMemberInvitingMessage> invitations(response.data()->begin(), response.data()->end());
    const std::optional<InvitationAnswers> answers = co_await life.guard(showInvitationDialogNew(std::move(invitations)));
    if (!answers || answers->isEmpty()) {
        co_return answered;
    }
    // One after another; a refused answer does not stop the others.
    for (const auto& [inviteId, agree] : *answers) {
        const auto handled = co_await life.guard(
            _api().memberHandleInvite(inviteId, agree ? FamilyMemberStatus::added : FamilyMemberStatus::rejected));
        ++answered.sent;
        if (!handled.status()) {
            answered.refused.append(Failure<FamilyError>(FamilyError::requestFailed, handled));
        }
    }
    co_await life.guard(_reloadFamiliesAfter());
    co_return answered;
}

QCoro::Task<std::optional<InvitationAnswers>> FamilyController::showInvitationDialogNew(
    QList<FamilyResponseMemberInvitingMessage> invitations) {
    AppDialogs* dialogs = AppDialogs::current();
    if (dialogs == nullptr) {
        co_return std::nullopt;
    }
    co_return co_await dialogs->askInvitations(std::move(invitations));
}

QCoro::Task<FamilyResult<FamilyInvitation>> FamilyController::memberInviteByLocalApp(
    qint64 familyId, std::optional<FamilyResponseMember> member, std::optional<FamilyResponseDetail> familyDetail) {
    using Answer = FamilyResult<FamilyInvitation>;
    const LifeToken life = _life.token();
    const std::optional<FamilyResponseDetail> detail = _detailOf(familyId, familyDetail);
    // The invitation is sent from the user's own member: without the ledger's detail there is none.
    const qint64 masterMemId = detail ? FamilyResponseDetailExtenstion::myMemberId(*detail) : 0;
    if (!detail || masterMemId <= 0) {
        Log::w(QStringLiteral("memberInviteByLocalApp: no member of the user in ledger ") + QString::number(familyId));
        co_return familyRefused<FamilyInvitation>(FamilyError::notFound);
    }
    QString familyName = detail->familyName();
    QString memberName = member ? member->name().value_or(QString()) : QString();
    const std::optional<QString> sheet =
        co_await life.guard(InvitationShare::current().showInviteRole(std::move(familyName), std::move(memberName)));
    if (!sheet) {
        co_return familyRefused<FamilyInvitation>(FamilyError::notChosen);
    }
    const auto phoneAndMessage = familyInvitationReadSheet(*sheet);
    if (!phoneAndMessage) {
        Log::w(QStringLiteral("memberInviteByLocalApp: the invitation sheet gave no phone number"));
        co_return familyRefused<FamilyInvitation>(FamilyError::invalidPhone);
    }
    const auto& [phone, message] = *phoneAndMessage;
    const std::optional<qint64> target = member ? std::optional<qint64>(member->memId()) : std::nullopt;
    const std::optional<QString> inviteMsg = message;
    const FamilyResult<> invited = co_await life.guard(memberInvite(masterMemId, target, phone, inviteMsg));
    if (invited) {
        co_return Answer(FamilyInvitation{phone, std::nullopt, std::nullopt});
    }
    // A refused invitation always carries its call.
    const ApiResponseBase response = invited.error().call().value();
    if (response.code() != kInviteByLinkCode) {
        co_return Answer::failure(invited.error());
    }
    // The server's refusal is told, and the link goes out instead.
    auto share = _shareInviteCode(familyId, masterMemId, member, false, *detail);
    const FamilyResult<> shared = co_await life.guard(std::move(share));
    FamilyInvitation invitation{std::nullopt, response, std::nullopt};
    if (!shared) {
        invitation.linkFailed = shared.error();
    }
    co_return Answer(std::move(invitation));
}

QCoro::Task<FamilyResult<>> FamilyController::memberInviteBySocialMedia(
    qint64 familyId, std::optional<FamilyResponseMember> member, std::optional<FamilyResponseDetail> familyDetail) {
    const std::optional<FamilyResponseDetail> detail = _detailOf(familyId, familyDetail);
    const qint64 masterMemId = detail ? FamilyResponseDetailExtenstion::myMemberId(*detail) : 0;
    if (!detail || masterMemId <= 0) {
        Log::w(QStringLiteral("memberInviteBySocialMedia: no member of the user in ledger ") +
               QString::number(familyId));
        co_return familyRefused(FamilyError::notFound);
    }
    auto share = _shareInviteCode(familyId, masterMemId, std::move(member), true, *detail);
    co_return co_await _life.guard(std::move(share));
}

QCoro::Task<FamilyResult<>> FamilyController::_shareInviteCode(qint64 familyId, qint64 masterMemId,
                                                               std::optional<FamilyResponseMember> member,
                                                               bool socialMedia, FamilyResponseDetail detail) {
    const LifeToken life = _life.token();
    UserController* users = familyInvitationUsers();
    if (users == nullptr) {
        co_return familyRefused(FamilyError::notFound);
    }
    const std::optional<qint64> target = member ? std::optional<qint64>(member->memId()) : std::nullopt;
    auto request = users->userInviteCode(familyId, masterMemId, target);
    const auto response = co_await life.guard(std::move(request));
    const std::optional<QString> code =
        response.data() ? std::optional<QString>(response.data()->inviteCode()) : std::nullopt;
    if (!response.status() || !code || code->isEmpty()) {
        co_return familyRequestFailed(response);
    }
    auto invite = gotoInviteToPlatfrom(std::move(member), socialMedia, *code, std::move(detail));
    co_return co_await life.guard(std::move(invite));
}

QCoro::Task<FamilyResult<>> FamilyController::gotoInviteToPlatfrom(std::optional<FamilyResponseMember> member,
                                                                   bool socialMedia, QString inviteCode,
                                                                   FamilyResponseDetail familyDetail) {
    UserController* users = familyInvitationUsers();
    InvitationShareRequest request;
    request.description = InvitationShare::inviteDescription(users != nullptr ? users->nickName() : QString(),
                                                 familyDetail.familyName());
    request.memberName = member ? member->name().value_or(QString()) : QString();
    request.url = InvitationShare::getInviteAddFamilyUrl(inviteCode);
    request.socialMedia = socialMedia;
    request.thumbnail = users != nullptr ? users->profile().icon.value() : QString();
    request.title = InvitationShare::inviteTitle();
    auto dialog = InvitationShare::current().showInviteRoleToPlatfromDialog(std::move(request));
    const InvitationShareResult shared = co_await _life.guard(std::move(dialog));
    if (!shared) {
        // Given up, or a copy that did not take (the copy told its own outcome).
        co_return familyRefused(FamilyError::notChosen);
    }
    co_return Done{};
}

QCoro::Task<FamilyResult<FamilyResponseMember>> FamilyController::showSelectTransferFamilyDialog(
    qint64 familyId, std::optional<qint64> memId) {
    const LifeToken life = _life.token();
    const std::optional<FamilyResponseDetail> detail = _cachedDetail(familyId);
    if (!detail) {
        co_return familyRefused<FamilyResponseMember>(FamilyError::notFound);
    }
    QList<FamilyResponseMember> candidates;
    for (const FamilyResponseMember& member : detail->members()) {
        if (member.userId() && !FamilyResponseMemberExtenstion::isAdminMember(member)) {
            candidates << member;
        }
    }
    if (candidates.isEmpty()) {
        co_return familyRefused<FamilyResponseMember>(FamilyError::noCandidates);
    }
    const FamilyResponseDetail reduced = detail->rebuild([&](FamilyResponseDetailBuilder& b) {
        b.members() = ImmutableList<FamilyResponseMember>(
            std::vector<FamilyResponseMember>(candidates.begin(), candidates.end()));
    });
    QList<FamilyResponseDetail> families{reduced};
    QList<SelectedFamilyAndMember> selected{SelectedFamilyAndMember(familyId, memId)};
    const std::optional<SelectedFamilyAndMember> chosen = co_await life.guard(
        FamilyMemberPicker::current().showSelectFamilyAndMemberDialog2(std::move(families), std::move(selected)));
    const std::optional<FamilyResponseMember> member = chosen ? findMember(chosen->memId()) : std::nullopt;
    if (!member) {
        co_return familyRefused<FamilyResponseMember>(FamilyError::notChosen);
    }
    co_return *member;
}
