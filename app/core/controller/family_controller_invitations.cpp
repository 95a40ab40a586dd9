// The family controller's invitations, invitation links and the new administrator's candidates.

#include "app/core/controller/family_controller.h"

#include "app/core/controller/invitation_share.h"
#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "common/utils/logger/log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The phone sheet's answer: {"phone": ..., "message": ...}. Anything else gives none.
std::optional<std::pair<QString, QString>> familyInvitationReadSheet(const QString& text) {
    // An absent or empty "phone", or one that is not a JSON string, gives none. {"phone": 123} is
    // refused, because toString() gives an empty text for a number.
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
    // The message is not required: without one the pair carries an empty text.
    return std::pair{phone, object.value(QStringLiteral("message")).toString()};
}

}  // namespace

// A refused call becomes a failure that carries its response, while an accepted answer without
// data counts as an empty list. The caller can so tell "nothing is waiting" from "could not be
// read".
QCoro::Task<FamilyResult<QList<FamilyResponseMemberInvitingMessage>>> FamilyController::myInvitingMessages() {
    using Invitations = QList<FamilyResponseMemberInvitingMessage>;
    Log::d(QStringLiteral("processMyInvitingMessage..."));
    // The API class names the signed-in user itself.
    const auto response = co_await _life.guard(_api().memberInvitingMessage());
    if (!response.status()) {
        co_return familyRequestFailed<Invitations>(response);
    }
    if (!response.data()) {
        co_return Invitations();
    }
    co_return Invitations(response.data()->begin(), response.data()->end());
}

// The result counts the answers sent and lists the refused ones. Three answers with the second
// refused give sent = 3 and one entry in refused. The other two ids stay in _answered, where
// announceInvitations() looks them up.
QCoro::Task<FamilyInvitationAnswers> FamilyController::processMyInvitingMessage(InvitationAnswers answers) {
    // Kept in the coroutine's frame, so the waits below are guarded through this local instead of
    // reading _life again after a suspension.
    const LifeToken life = _life.token();
    FamilyInvitationAnswers answered;
    if (answers.isEmpty()) {
        co_return answered;
    }
    // Marked before the first is sent: each answer's notice on the stream reads the invitations
    // again, and a list read before an answer took effect still names it.
    for (const auto& [inviteId, agree] : answers) {
        _answered.insert(inviteId);
    }
    // One after another; a refused answer does not stop the others.
    for (const auto& [inviteId, agree] : answers) {
        const auto handled = co_await life.guard(
            _api().memberHandleInvite(inviteId, agree ? FamilyMemberStatus::added : FamilyMemberStatus::rejected));
        // Counted before the status is looked at, so handled() on the result says that something
        // was sent, not that the server accepted it.
        ++answered.sent;
        if (!handled.status()) {
            // Still waiting, perhaps: it may be asked again.
            _answered.remove(inviteId);
            answered.refused.append(Failure<FamilyError>(FamilyError::requestFailed, handled));
        }
    }
    // The reload runs once for the whole batch, also when answers were refused, and its own
    // outcome is not part of the result.
    co_await life.guard(_reloadFamiliesAfter());
    co_return answered;
}

// Filters out the ids that processMyInvitingMessage() has marked. With 5 and 8 waiting and 5
// answered, the signal carries 8 alone; with both answered, no signal is sent.
void FamilyController::announceInvitations(const QList<FamilyResponseMemberInvitingMessage>& invitations) {
    QList<FamilyResponseMemberInvitingMessage> open;
    for (const FamilyResponseMemberInvitingMessage& invitation : invitations) {
        if (!_answered.contains(invitation.inviteId())) {
            open.append(invitation);
        }
    }
    if (!open.isEmpty()) {
        Q_EMIT invitationsWaiting(open);
    }
}

// The gate of both ways to invite. A detail handed in wins over the cached one, and a success
// guarantees that myMemberId() of the result is above zero, so the callers use that id without
// testing it again.
FamilyResult<FamilyResponseDetail> FamilyController::invitingLedger(
    qint64 familyId, const std::optional<FamilyResponseDetail>& given) const {
    const std::optional<FamilyResponseDetail> detail = given ? given : _cachedDetail(familyId);
    // The invitation is sent from the user's own member: without the ledger's detail there is none.
    if (!detail || FamilyResponseDetailExtenstion::myMemberId(*detail) <= 0) {
        Log::w(QStringLiteral("invitingLedger: no member of the user in ledger ") + QString::number(familyId));
        return familyRefused<FamilyResponseDetail>(FamilyError::notFound);
    }
    return *detail;
}

// Ends in one of three ways: the phone was invited and the answer holds the number; the call
// failed with another code and the answer is a failure; or the server asked for a link, and the
// answer is a success that holds the refusal together with the link or the reason there is none.
QCoro::Task<FamilyResult<FamilyInvitation>> FamilyController::memberInviteByLocalApp(
    qint64 familyId, std::optional<FamilyResponseMember> member, QString sheet,
    std::optional<FamilyResponseDetail> familyDetail) {
    using Answer = FamilyResult<FamilyInvitation>;
    const LifeToken life = _life.token();
    const FamilyResult<FamilyResponseDetail> detail = invitingLedger(familyId, familyDetail);
    if (!detail) {
        co_return Answer::failure(detail.error());
    }
    const qint64 masterMemId = FamilyResponseDetailExtenstion::myMemberId(*detail);
    const auto phoneAndMessage = familyInvitationReadSheet(sheet);
    if (!phoneAndMessage) {
        Log::w(QStringLiteral("memberInviteByLocalApp: the invitation sheet gave no phone number"));
        co_return familyRefused<FamilyInvitation>(FamilyError::invalidPhone);
    }
    const auto& [phone, message] = *phoneAndMessage;
    const std::optional<qint64> target = member ? std::optional<qint64>(member->memId()) : std::nullopt;
    // Holds a value even when the sheet had no message: memberInvite() then gets an empty text,
    // not an absent one.
    const std::optional<QString> inviteMsg = message;
    const FamilyResult<> invited = co_await life.guard(memberInvite(masterMemId, target, phone, inviteMsg));
    if (invited) {
        co_return Answer(FamilyInvitation{phone, std::nullopt, std::nullopt, std::nullopt});
    }
    // A refused invitation always carries its call.
    const ApiResponseBase response = invited.error().call().value();
    // This one code leads on to the link. Any other refusal ends here and keeps the failure as
    // memberInvite() gave it.
    if (response.code() != kInviteByLinkCode) {
        co_return Answer::failure(invited.error());
    }
    // The server's refusal is told, and a link goes out instead.
    auto link = _inviteLink(familyId, masterMemId, member, false, *detail);
    const FamilyResult<InvitationShareRequest> linked = co_await life.guard(std::move(link));
    // A link that fails does not turn the answer into a failure, since the caller still needs the
    // server's refusal to tell the user. One of link and linkFailed is filled below.
    FamilyInvitation invitation{std::nullopt, response, std::nullopt, std::nullopt};
    if (linked) {
        invitation.link = *linked;
    } else {
        invitation.linkFailed = linked.error();
    }
    co_return Answer(std::move(invitation));
}

// Goes straight to the link: no sheet is read and no phone invitation is tried first. The ledger
// is still checked through invitingLedger(), because the code is requested for the user's own
// member.
QCoro::Task<FamilyResult<InvitationShareRequest>> FamilyController::memberInviteBySocialMedia(
    qint64 familyId, std::optional<FamilyResponseMember> member, std::optional<FamilyResponseDetail> familyDetail) {
    const FamilyResult<FamilyResponseDetail> detail = invitingLedger(familyId, familyDetail);
    if (!detail) {
        co_return FamilyResult<InvitationShareRequest>::failure(detail.error());
    }
    const qint64 masterMemId = FamilyResponseDetailExtenstion::myMemberId(*detail);
    auto link = _inviteLink(familyId, masterMemId, std::move(member), true, *detail);
    co_return co_await _life.guard(std::move(link));
}

// The shared last part of both ways to invite: it asks the user controller for a code and builds
// the share request from it. The member and the detail are taken by value, so they live in the
// coroutine's frame while the code is awaited and the lambda below can refer to them.
QCoro::Task<FamilyResult<InvitationShareRequest>> FamilyController::_inviteLink(
    qint64 familyId, qint64 masterMemId, std::optional<FamilyResponseMember> member, bool socialMedia,
    FamilyResponseDetail detail) {
    const LifeToken life = _life.token();
    UserController* users = _services.users;
    if (users == nullptr) {
        co_return familyRefused<InvitationShareRequest>(FamilyError::notFound);
    }
    const std::optional<qint64> target = member ? std::optional<qint64>(member->memId()) : std::nullopt;
    auto request = users->userInviteCode(familyId, masterMemId, target);
    const UserResult<QString> code = co_await life.guard(std::move(request));
    // A code becomes the share request. A refusal changes its type from UserError to
    // FamilyError::requestFailed but keeps the call, so callers handle one kind of error and can
    // still read the server's response.
    co_return code
        .transform([&](const QString& inviteCode) {
            return gotoInviteToPlatfrom(member, socialMedia, inviteCode, detail);
        })
        .transform_error([](const Failure<UserError>& refused) {
            // A refused code always carries its call.
            return Failure<FamilyError>(FamilyError::requestFailed, refused.call().value());
        });
}

// Opens and sends nothing, whatever its name suggests: it fills the request that the caller hands
// on. Without a user controller the nickname and the thumbnail are empty.
InvitationShareRequest FamilyController::gotoInviteToPlatfrom(std::optional<FamilyResponseMember> member,
                                                              bool socialMedia, QString inviteCode,
                                                              const FamilyResponseDetail& familyDetail) const {
    UserController* users = _services.users;
    InvitationShareRequest request;
    request.description = InvitationShare::inviteDescription(users != nullptr ? users->nickName() : QString(),
                                                             familyDetail.familyName());
    // No member and a member without a name both end as an empty text here.
    request.memberName = member ? member->name().value_or(QString()) : QString();
    request.url = InvitationShare::getInviteAddFamilyUrl(inviteCode);
    request.socialMedia = socialMedia;
    request.thumbnail = users != nullptr ? users->profile().icon.value() : QString();
    request.title = InvitationShare::inviteTitle();
    return request;
}

// Answers the cached detail with its member list cut down to those who can take the ledger over.
// The other fields stay, so a chooser can show the ledger as usual.
FamilyResult<FamilyResponseDetail> FamilyController::transferCandidates(qint64 familyId) const {
    const std::optional<FamilyResponseDetail> detail = _cachedDetail(familyId);
    if (!detail) {
        return familyRefused<FamilyResponseDetail>(FamilyError::notFound);
    }
    QList<FamilyResponseMember> candidates;
    // Active members only: a member of an earlier membership (the user left and came back) stands
    // beside the user's member of now, and the server refuses it.
    for (const FamilyResponseMember& member : FamilyResponseDetailExtenstion::activeMembers(*detail)) {
        // A member without a user id has no account behind it, and an administrator has nothing to
        // take over. An administrator, a member with a user id and one without give a single
        // candidate.
        if (member.userId() && !FamilyResponseMemberExtenstion::isAdminMember(member)) {
            candidates << member;
        }
    }
    // Told apart from notFound: here the ledger is known, but nobody in it qualifies.
    if (candidates.isEmpty()) {
        return familyRefused<FamilyResponseDetail>(FamilyError::noCandidates);
    }
    return detail->rebuild([&](FamilyResponseDetailBuilder& b) {
        b.members() = ImmutableList<FamilyResponseMember>(
            std::vector<FamilyResponseMember>(candidates.begin(), candidates.end()));
    });
}
