#pragma once

#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/core/network_api/common/api_call.h"
#include "app/core/network_api/family/family_member_enums.h"
#include "app/core/network_api/family/family_response_create.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "app/core/network_api/family/family_response_setting_resouces.h"
#include "app/core/network_api/message/message_response_group_messages.h"
#include "common/utils/data_model/immutable_list.h"
#include "common/utils/media/selected_file.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The changes of one ledger update; a field left empty is not sent, so one call can change a single
// setting.
struct FamilyUpdateFields {
    std::optional<QString> familyName;
    std::optional<QString> iconUrl;
    std::optional<QString> coverImage;
    std::optional<QString> animation;
    std::optional<bool> optionOnlyCreatorInvite;
    std::optional<bool> optionForbidMemberEditSetting;
    std::optional<bool> optionForbidEditOthersChargeItem;
    std::optional<StatisticsRangeType> statisticsRangeType;
    std::optional<QString> currency;
    std::optional<int> timeZone;  // minutes east of UTC
};

// The server's message for a ledger the user no longer has (removed, left, deleted), whichever call
// named it.
inline const QString kFamilyGoneMessage = QStringLiteral("familyId不正确");  // not a catalogue text: the server's

// Whether the server refused a call because the ledger is no longer the user's.
inline bool saysFamilyGone(const ApiResponseBase& response) {
    return !response.status() && response.message() == kFamilyGoneMessage;
}

// The server's message for a member id it does not take from the user (a membership that ended or
// was replaced).
inline const QString kMemberRefusedMessage = QStringLiteral("memId不正确");  // not a catalogue text: the server's

// Whether the server refused a call for a member id it does not take from the user.
inline bool saysMemberRefused(const ApiResponseBase& response) {
    return !response.status() && response.message() == kMemberRefusedMessage;
}

// Whether the server refused a call for a ledger or member it does not take from the user (not for
// being busy or out of reach).
inline bool saysLedgerRefused(const ApiResponseBase& response) {
    return saysFamilyGone(response) || saysMemberRefused(response);
}

// The server's ledger ("family") and member calls. Holds no state, checks neither arguments nor
// answers, and never throws: every call returns the HTTP client's answer.
//
// GET parameters that are empty are left out of the address; POST bodies keep their keys in the
// server's order with empty values as JSON null. Switches travel as 0/1 and enumerations as their
// position. Calls that name the user send the signed-in user's own id and are refused locally while
// nobody is signed in.
class FamilyApi {
public:
    // The user's ledgers.
    QCoro::Task<ApiResponse<ImmutableList<FamilyResponseDetail>>> myFamily(
        std::optional<bool> showLoading = std::nullopt) const;
    // No loading overlay.
    QCoro::Task<ApiResponse<FamilyResponseDetail>> detail(qint64 familyId) const;
    QCoro::Task<ApiResponse<FamilyResponseCreate>> create(std::optional<qint64> atId,
                                                          std::optional<QList<qint64>> categoryIds, QString currency,
                                                          QString familyName, QString name, int timeZone) const;
    QCoro::Task<RawApiResponse> updateFamily(qint64 familyId, FamilyUpdateFields fields,
                                             std::optional<bool> showLoading = std::nullopt) const;
    QCoro::Task<RawApiResponse> familySort(QList<qint64> familyIds) const;
    // Deleting and handing over a ledger are GET calls with the phone and SMS code in the query, as
    // the server wants them; the client logs only their paths.
    QCoro::Task<RawApiResponse> delete_(qint64 familyId, QString phone, QString verifyCode) const;
    QCoro::Task<RawApiResponse> transferFamily(qint64 familyId, qint64 newAdminMemberId, QString phone,
                                               QString verifyCode) const;
    // Multipart; the icon (shrunk to 1200 x 1200 at most) only when one is given.
    QCoro::Task<ApiResponse<FamilyResponseMemberAdd>> memberAdd(qint64 familyId, QString name, FamilyMemberType type,
                                                                QString birthday,
                                                                std::optional<SelectedFile> icon = std::nullopt) const;
    QCoro::Task<RawApiResponse> memberUpdate(qint64 memId, QString name, FamilyMemberType type, QString birthday,
                                             std::optional<SelectedFile> icon = std::nullopt) const;
    QCoro::Task<RawApiResponse> memberDelete(qint64 memId, QString validateCode) const;
    QCoro::Task<RawApiResponse> memberDeleteMany(QList<qint64> memIds) const;
    QCoro::Task<RawApiResponse> memberLeave(qint64 familyId) const;
    QCoro::Task<RawApiResponse> memberDisbind(qint64 familyId, qint64 memId) const;
    // From the user's member `master`, for the member slot `target` (none: a new member).
    QCoro::Task<RawApiResponse> memberInvite(qint64 master, std::optional<qint64> target, QString phone,
                                             std::optional<QString> inviteMsg) const;
    QCoro::Task<RawApiResponse> memberApply(QString familyCreatorPhone, QString validateCode, QString familyName,
                                            std::optional<QString> memberName) const;
    // `status` is added (accept) or rejected.
    QCoro::Task<ApiResponse<MessageResponseGroupMessages>> memberHandleInvite(qint64 inviteId,
                                                                              FamilyMemberStatus status) const;
    // The invitations waiting for the signed-in user. No loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<FamilyResponseMemberInvitingMessage>>> memberInvitingMessage() const;
    // No loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<FamilyResponseMemberInvitedRecord>>> familyInvitedRecord(
        qint64 familyId) const;
    QCoro::Task<ApiResponse<FamilyResponseJoinMemberList>> getJoinFamilyMemList(QString familyCreatorPhone,
                                                                                QString validateCode,
                                                                                QString familyName) const;
    QCoro::Task<ApiResponse<FamilyResponseSettingResouces>> getFamilySettingResources() const;
};
