#pragma once

#include "app/core/network_api/common/api_call.h"
#include "app/core/network_api/user/user_response_invite_code.h"
#include "app/core/network_api/user/user_response_login_by_phone.h"
#include "app/core/network_api/user/user_response_profile.h"
#include "common/utils/media/selected_file.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The server's user calls: sign-in by SMS code or password, sign-out, the profile, avatar and cover,
// passwords, cancelling the account and the invitation code. Holds no state; every call returns the
// HTTP client's answer and never throws.
//
// Passwords travel as the MD5 of their UTF-8 bytes in lower-case hex, the server's format; the clear
// text is never sent. Calls that name the user send the signed-in user's own id and are refused
// locally (status false, code "-1", nothing sent) while nobody is signed in.
class UserApi {
public:
    QCoro::Task<ApiResponse<UserResponseLoginByPhone>> loginByPhone(QString phoneNumber, QString validateCode) const;
    QCoro::Task<ApiResponse<UserResponseLoginByPassword>> loginByPassword(QString phoneNumber, QString password) const;
    // No loading overlay: signing out does not wait for it.
    QCoro::Task<RawApiResponse> logout() const;
    // No loading overlay.
    QCoro::Task<ApiResponse<UserResponseProfile>> userProfileGet() const;
    QCoro::Task<RawApiResponse> userProfileEdit(std::optional<QString> nickName, std::optional<QString> summary,
                                                std::optional<QString> notDisturbStart,
                                                std::optional<QString> notDisturbEnd) const;
    // The picture goes up as picked, without shrinking; the answer is the new address.
    QCoro::Task<ApiResponse<QString>> userProfileIcon(SelectedFile file) const;
    QCoro::Task<ApiResponse<QString>> userProfileCoverImg(SelectedFile file) const;
    // Answers the profile map of the sign-in answers, undecoded.
    QCoro::Task<RawApiResponse> passwordReset(QString phoneNumber, QString validateCode, QString password) const;
    QCoro::Task<RawApiResponse> passwordRetrieve(QString phoneNumber, QString validateCode, QString password) const;
    QCoro::Task<RawApiResponse> userUnregister(QString validateCode) const;
    // An invitation into ledger `familyId` from the user's own member `masterMemId`, for the member
    // slot `targetMemId` (none: not for a particular member). No loading overlay.
    QCoro::Task<ApiResponse<UserResponseInviteCode>> userInviteCode(qint64 familyId, qint64 masterMemId,
                                                                     std::optional<qint64> targetMemId) const;

    // What "password" carries: 32 lower-case hex digits of the MD5 of the UTF-8 text.
    static QString passwordDigest(const QString& password);
};
