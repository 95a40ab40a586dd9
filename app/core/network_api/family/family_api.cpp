/*
 * Turns each ledger or member action into one HTTP request and hands back the client's answer
 * unchanged. Reads go out as GET through ApiCall and changes as POST through XHttp, except that
 * deleting and transferring a ledger are GETs and the join list is read by POST. Adding and
 * updating a member share one multipart path: memberFields builds the text fields, postMemberForm
 * appends the icon and sends. Methods that put the user's id in the request fetch it first and
 * stop with a local refusal when there is none.
 */
#include "app/core/network_api/family/family_api.h"

#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/http/form_data.h"

using Json = nlohmann::ordered_json;

namespace {

using TextFields = QList<QPair<QString, QString>>;

// A member form: the text fields in order, then the icon when there is one.
template <typename T>
QCoro::Task<ApiResponse<T>> postMemberForm(QString path, TextFields texts, std::optional<SelectedFile> icon) {
    // The parameters are taken by value because this is a coroutine: it can suspend at either
    // co_await, and its frame must own the data until the upload ends.
    FormData form;
    for (const auto& [name, value] : texts) {
        form.addField(name, value);
    }
    if (icon) {
        // Preparing the icon is asynchronous and may yield nothing; the form is then sent with its
        // text fields only.
        if (auto part = co_await SelectedFileExtension::getMultipartFileAsnyc(*icon)) {
            form.addFile(QStringLiteral("iconImgFile"), std::move(*part));
        }
    }
    // Awaiting the post inside this coroutine keeps form, a local of its frame, alive until the
    // answer is in.
    co_return co_await XHttp::postMultiPartForm<T>(std::move(path), form);
}

// Form fields are text, so the id and the type's position are written as digits:
// FamilyMemberType::family goes out as "2". The id's name varies because adding names the ledger
// and updating names the member.
TextFields memberFields(const char* idName, qint64 id, const QString& name, FamilyMemberType type,
                        const QString& birthday) {
    return {{QString::fromLatin1(idName), QString::number(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("type"), QString::number(static_cast<int>(type))},
            {QStringLiteral("birthday"), birthday}};
}

// Tests whether a value was given, not what it holds: an empty optional leaves the key out,
// whereas an optional with an empty string still writes it.
void putIf(Json& body, const char* key, const std::optional<QString>& value) {
    if (value) {
        body[key] = ApiCall::text(*value);
    }
}

// A given false is written too; testing the value instead of its presence would make it impossible
// to switch an option off.
void putFlagIf(Json& body, const char* key, const std::optional<bool>& value) {
    if (value) {
        body[key] = ApiCall::flag(*value);
    }
}

}  // namespace

QCoro::Task<ApiResponse<ImmutableList<FamilyResponseDetail>>> FamilyApi::myFamily(
    std::optional<bool> showLoading) const {
    return ApiCall::getList<FamilyResponseDetail>(QStringLiteral("/family/myfamily"), std::nullopt,
                                                  XHttpOptions{showLoading.value_or(false)});
}

QCoro::Task<ApiResponse<FamilyResponseDetail>> FamilyApi::detail(qint64 familyId) const {
    // The doubled braces matter: the outer list holds one key-value pair, which makes nlohmann
    // build an object and not an array.
    return ApiCall::get<FamilyResponseDetail>(QStringLiteral("/family/detail"), Json{{"familyId", familyId}},
                                              XHttpOptions{false});
}

// Each key is sent, so an omitted atId or categoryIds travels as null. No category list and an
// empty one take different ways: the first is an explicit null, the second goes through
// ApiCall::ids.
QCoro::Task<ApiResponse<FamilyResponseCreate>> FamilyApi::create(std::optional<qint64> atId,
                                                                 std::optional<QList<qint64>> categoryIds,
                                                                 QString currency, QString familyName, QString name,
                                                                 int timeZone) const {
    return XHttp::post<FamilyResponseCreate>(
        QStringLiteral("/family/create"),
        Json{{"familyName", ApiCall::text(familyName)},
             {"name", ApiCall::text(name)},
             {"atId", ApiCall::orNull(atId)},
             {"currency", ApiCall::text(currency)},
             {"timeZone", timeZone},
             {"categoryIds", categoryIds ? ApiCall::ids(*categoryIds) : Json()}});
}

// Sends a partial change: the ledger id is mandatory, and each setting adds its key only when
// given. With nothing set the body is just the id, and the request is still made.
QCoro::Task<RawApiResponse> FamilyApi::updateFamily(qint64 familyId, FamilyUpdateFields fields,
                                                    std::optional<bool> showLoading) const {
    Json body{{"familyId", familyId}};
    putIf(body, "familyName", fields.familyName);
    putIf(body, "iconUrl", fields.iconUrl);
    putIf(body, "coverImage", fields.coverImage);
    putIf(body, "animation", fields.animation);
    // The server's own short names for the three switches.
    putFlagIf(body, "creatorInvite", fields.optionOnlyCreatorInvite);
    putFlagIf(body, "forbidMemberSetting", fields.optionForbidMemberEditSetting);
    // The ledger record has a field with this same spelling, forbidMemberEdite; changing it on one
    // side would break the match.
    putFlagIf(body, "forbidMemberEdite", fields.optionForbidEditOthersChargeItem);
    if (fields.statisticsRangeType) {
        body["statisticsRangeType"] = static_cast<int>(*fields.statisticsRangeType);
    }
    putIf(body, "currency", fields.currency);
    // Presence decides, not the number, because 0 is a valid offset (UTC); UTC+8 would be 480.
    if (fields.timeZone) {
        body["timeZone"] = *fields.timeZone;
    }
    return XHttp::post<Json>(QStringLiteral("/family/update"), std::move(body), XHttpOptions{showLoading.value_or(false)});
}

QCoro::Task<RawApiResponse> FamilyApi::familySort(QList<qint64> familyIds) const {
    return XHttp::post<Json>(QStringLiteral("/family/sort"), Json{{"familyIds", ApiCall::ids(familyIds)}});
}

// Named with a trailing underscore because delete is a C++ keyword.
QCoro::Task<RawApiResponse> FamilyApi::delete_(qint64 familyId, QString phone, QString verifyCode) const {
    return ApiCall::get<Json>(
        QStringLiteral("/family/delete"),
        Json{{"familyId", familyId}, {"phone", ApiCall::text(phone)}, {"verifyCode", ApiCall::text(verifyCode)}});
}

QCoro::Task<RawApiResponse> FamilyApi::transferFamily(qint64 familyId, qint64 newAdminMemberId, QString phone,
                                                      QString verifyCode) const {
    return ApiCall::get<Json>(QStringLiteral("/family/transfer"), Json{{"familyId", familyId},
                                                                        {"phone", ApiCall::text(phone)},
                                                                        {"verifyCode", ApiCall::text(verifyCode)},
                                                                        {"newAdminMemberId", newAdminMemberId}});
}

// The member has no id yet, so the form carries the ledger's id.
QCoro::Task<ApiResponse<FamilyResponseMemberAdd>> FamilyApi::memberAdd(qint64 familyId, QString name,
                                                                       FamilyMemberType type, QString birthday,
                                                                       std::optional<SelectedFile> icon) const {
    return postMemberForm<FamilyResponseMemberAdd>(QStringLiteral("/family/member/add"),
                                                   memberFields("familyId", familyId, name, type, birthday),
                                                   std::move(icon));
}

// Unlike updateFamily this is no partial change: name, type and birthday go out every time, so a
// caller changing one has to pass the current values of the others. Only the icon can be left out.
QCoro::Task<RawApiResponse> FamilyApi::memberUpdate(qint64 memId, QString name, FamilyMemberType type,
                                                    QString birthday, std::optional<SelectedFile> icon) const {
    return postMemberForm<Json>(QStringLiteral("/family/member/update"),
                                memberFields("memId", memId, name, type, birthday), std::move(icon));
}

QCoro::Task<RawApiResponse> FamilyApi::memberDelete(qint64 memId, QString validateCode) const {
    return XHttp::post<Json>(QStringLiteral("/family/member/delete"),
                             Json{{"memId", memId}, {"validateCode", ApiCall::text(validateCode)}});
}

QCoro::Task<RawApiResponse> FamilyApi::memberDeleteMany(QList<qint64> memIds) const {
    return XHttp::post<Json>(QStringLiteral("/family/member/deleteMany"), Json{{"memIds", ApiCall::ids(memIds)}});
}

QCoro::Task<RawApiResponse> FamilyApi::memberLeave(qint64 familyId) const {
    return XHttp::post<Json>(QStringLiteral("/family/member/leave"), Json{{"familyId", familyId}});
}

QCoro::Task<RawApiResponse> FamilyApi::memberDisbind(qint64 familyId, qint64 memId) const {
    return XHttp::post<Json>(QStringLiteral("/family/member/disbind"), Json{{"familyId", familyId}, {"memId", memId}});
}

// When not given, target and inviteMsg keep their keys with null, in contrast to updateFamily,
// which drops such keys.
QCoro::Task<RawApiResponse> FamilyApi::memberInvite(qint64 master, std::optional<qint64> target, QString phone,
                                                    std::optional<QString> inviteMsg) const {
    return XHttp::post<Json>(QStringLiteral("/family/member/invite"), Json{{"master", master},
                                                                          {"target", ApiCall::orNull(target)},
                                                                          {"phone", ApiCall::text(phone)},
                                                                          {"inviteMsg", ApiCall::orNull(inviteMsg)}});
}

QCoro::Task<RawApiResponse> FamilyApi::memberApply(QString familyCreatorPhone, QString validateCode,
                                                   QString familyName, std::optional<QString> memberName) const {
    const auto userId = ApiCall::signedInUserId();
    if (!userId) {
        // Nothing has been sent at this point; the refusal comes back in the same task type as a
        // server answer, so callers handle both alike.
        return ApiCall::refusedSignedOut<Json>("memberApply");
    }
    return XHttp::post<Json>(QStringLiteral("/family/member/apply"),
                             Json{{"userId", *userId},
                                  {"familyCreatorPhone", ApiCall::text(familyCreatorPhone)},
                                  {"validateCode", ApiCall::text(validateCode)},
                                  {"familyName", ApiCall::text(familyName)},
                                  {"memberName", ApiCall::orNull(memberName)}});
}

// Only the status tells accepting from rejecting: added goes out as 1 and rejected as 4, their
// positions in the enumeration. Reordering the enumeration would therefore change what is sent.
QCoro::Task<ApiResponse<MessageResponseGroupMessages>> FamilyApi::memberHandleInvite(qint64 inviteId,
                                                                                     FamilyMemberStatus status) const {
    const auto userId = ApiCall::signedInUserId();
    if (!userId) {
        return ApiCall::refusedSignedOut<MessageResponseGroupMessages>("memberHandleInvite");
    }
    return XHttp::post<MessageResponseGroupMessages>(QStringLiteral("/family/member/handleInvite"),
                                                     Json{{"inviteId", inviteId},
                                                          {"status", static_cast<int>(status)},
                                                          {"userId", *userId},
                                                          {"msgId", nullptr},
                                                          {"mgId", nullptr}});
}

QCoro::Task<ApiResponse<ImmutableList<FamilyResponseMemberInvitingMessage>>> FamilyApi::memberInvitingMessage() const {
    const auto userId = ApiCall::signedInUserId();
    if (!userId) {
        return ApiCall::refusedSignedOut<ImmutableList<FamilyResponseMemberInvitingMessage>>("memberInvitingMessage");
    }
    return ApiCall::getList<FamilyResponseMemberInvitingMessage>(QStringLiteral("/family/member/invitingMessage"),
                                                                 Json{{"userId", *userId}},
                                                                 XHttpOptions{false});
}

QCoro::Task<ApiResponse<ImmutableList<FamilyResponseMemberInvitedRecord>>> FamilyApi::familyInvitedRecord(
    qint64 familyId) const {
    return ApiCall::getList<FamilyResponseMemberInvitedRecord>(QStringLiteral("/family/invitedRecord"),
                                                               Json{{"familyId", familyId}},
                                                               XHttpOptions{false});
}

// Identifies the ledger by the same three values as memberApply (creator phone, code and ledger
// name), since no ledger id is passed. There is no signed-in check because the request names no
// user.
QCoro::Task<ApiResponse<FamilyResponseJoinMemberList>> FamilyApi::getJoinFamilyMemList(QString familyCreatorPhone,
                                                                                       QString validateCode,
                                                                                       QString familyName) const {
    return XHttp::post<FamilyResponseJoinMemberList>(QStringLiteral("/family/getJoinFamilyMemList"),
                                                     Json{{"familyCreatorPhone", ApiCall::text(familyCreatorPhone)},
                                                          {"validateCode", ApiCall::text(validateCode)},
                                                          {"familyName", ApiCall::text(familyName)}});
}

// Neither parameters nor options are passed, so the defaults of ApiCall::get decide about the
// loading overlay.
QCoro::Task<ApiResponse<FamilyResponseSettingResouces>> FamilyApi::getFamilySettingResources() const {
    return ApiCall::get<FamilyResponseSettingResouces>(QStringLiteral("/family/setting/resources"), std::nullopt);
}
