/*
 * Builds the JSON or form body for the server's user calls and hands it to XHttp, returning the
 * task it gives without awaiting it here. The class has no fields and the calls are independent of
 * one another; they share only the password digest. Calls that send the user's own id ask ApiCall
 * for it first and return a refusal instead of a request when there is none. The clear password is
 * digested while the body is built, so callers pass it as typed.
 */
#include "app/core/network_api/user/user_api.h"

#include <QCryptographicHash>

using Json = nlohmann::ordered_json;

namespace {

// The body shared by passwordReset and passwordRetrieve, so both stay alike. It digests the
// password itself: a caller that passed a digest would send the digest of a digest.
Json passwordBody(const QString& phoneNumber, const QString& validateCode, const QString& password) {
    return Json{{"phoneNumber", ApiCall::text(phoneNumber)},
                {"validateCode", ApiCall::text(validateCode)},
                {"password", ApiCall::text(UserApi::passwordDigest(password))}};
}

}  // namespace

// The UTF-8 step fixes the bytes whatever the platform's own text encoding is: "é" goes in as the
// two bytes C3 A9. toHex gives two lower-case digits for each of the 16 bytes, plain ASCII, so
// fromLatin1 loses nothing.
QString UserApi::passwordDigest(const QString& password) {
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QCoro::Task<ApiResponse<UserResponseLoginByPhone>> UserApi::loginByPhone(QString phoneNumber,
                                                                           QString validateCode) const {
    // "inviteCode" stays in the body as a JSON null, since this call takes no code from its
    // caller.
    return XHttp::post<UserResponseLoginByPhone>(QStringLiteral("/user/login/by_phone"),
                                                 Json{{"phoneNumber", ApiCall::text(phoneNumber)},
                                                      {"validateCode", ApiCall::text(validateCode)},
                                                      {"inviteCode", nullptr}});
}

QCoro::Task<ApiResponse<UserResponseLoginByPassword>> UserApi::loginByPassword(QString phoneNumber,
                                                                                 QString password) const {
    return XHttp::post<UserResponseLoginByPassword>(
        QStringLiteral("/user/login/by_password"),
        Json{{"phoneNumber", ApiCall::text(phoneNumber)}, {"password", ApiCall::text(passwordDigest(password))}});
}

QCoro::Task<RawApiResponse> UserApi::logout() const {
    return XHttp::post<Json>(QStringLiteral("/user/logout"), Json::object(), XHttpOptions{false});
}

QCoro::Task<ApiResponse<UserResponseProfile>> UserApi::userProfileGet() const {
    // The id is optional and may be read with *uid only after the check below. The refusal is
    // returned as a task too, so callers await both outcomes alike.
    const auto uid = ApiCall::signedInUserId();
    if (!uid) {
        return ApiCall::refusedSignedOut<UserResponseProfile>("userProfileGet");
    }
    return XHttp::post<UserResponseProfile>(QStringLiteral("/user/profile/get"), Json{{"uid", *uid}},
                                            XHttpOptions{false});
}

QCoro::Task<RawApiResponse> UserApi::userProfileEdit(std::optional<QString> nickName, std::optional<QString> summary,
                                                     std::optional<QString> notDisturbStart,
                                                     std::optional<QString> notDisturbEnd) const {
    const auto uid = ApiCall::signedInUserId();
    if (!uid) {
        return ApiCall::refusedSignedOut<Json>("userProfileEdit");
    }
    // The four keys are in the body whichever arguments are set; an argument without a value still
    // has its key.
    return XHttp::post<Json>(QStringLiteral("/user/profile/edit"),
                             Json{{"uid", *uid},
                                  {"nickName", ApiCall::orNull(nickName)},
                                  {"summary", ApiCall::orNull(summary)},
                                  {"notDisturbStart", ApiCall::orNull(notDisturbStart)},
                                  {"notDisturbEnd", ApiCall::orNull(notDisturbEnd)}});
}

QCoro::Task<ApiResponse<QString>> UserApi::userProfileIcon(SelectedFile file) const {
    return XHttp::postMultiPartForm2<QString>(QStringLiteral("/user/profile/icon"),
                                              ApiCall::fileField(QStringLiteral("file"), file), std::nullopt);
}

// The form field is "coverImgFile" here but "file" for the icon.
QCoro::Task<ApiResponse<QString>> UserApi::userProfileCoverImg(SelectedFile file) const {
    return XHttp::postMultiPartForm2<QString>(QStringLiteral("/user/profile/coverimg"),
                                              ApiCall::fileField(QStringLiteral("coverImgFile"), file), std::nullopt);
}

QCoro::Task<RawApiResponse> UserApi::passwordReset(QString phoneNumber, QString validateCode, QString password) const {
    return XHttp::post<Json>(QStringLiteral("/user/password/reset"), passwordBody(phoneNumber, validateCode, password));
}

QCoro::Task<RawApiResponse> UserApi::passwordRetrieve(QString phoneNumber, QString validateCode,
                                                      QString password) const {
    return XHttp::post<Json>(QStringLiteral("/user/password/find"), passwordBody(phoneNumber, validateCode, password));
}

QCoro::Task<RawApiResponse> UserApi::userUnregister(QString validateCode) const {
    // No user id goes into the body, so there is no signed-in check here either.
    return XHttp::post<Json>(QStringLiteral("/user/unregister"), Json{{"validateCode", ApiCall::text(validateCode)}});
}

QCoro::Task<ApiResponse<UserResponseInviteCode>> UserApi::userInviteCode(qint64 familyId, qint64 masterMemId,
                                                                          std::optional<qint64> targetMemId) const {
    const auto uid = ApiCall::signedInUserId();
    if (!uid) {
        return ApiCall::refusedSignedOut<UserResponseInviteCode>("userInviteCode");
    }
    // This address takes the user's id as "userId", while the profile calls send it as "uid".
    return XHttp::post<UserResponseInviteCode>(QStringLiteral("/user/inviteCode"),
                                               Json{{"userId", *uid},
                                                    {"familyId", familyId},
                                                    {"masterMemId", masterMemId},
                                                    {"targetMemId", ApiCall::orNull(targetMemId)}},
                                               XHttpOptions{false});
}
