#include "app/core/controller/user_controller.h"

#include "app/core/network_api/user/user_api.h"
#include "app/generated/l10n.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/http/api_error_code.h"
#include "common/utils/http/device_token.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/storage/shared_preference_utils.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

const QString kCoverAsset = QStringLiteral("assets/images/mine_bg.png");

}  // namespace

Rx<std::optional<bool>>& deviceAuthenticateResult() {
    static Rx<std::optional<bool>> result;
    return result;
}

UserController::UserController(std::shared_ptr<const UserApi> api, QObject* parent)
    : QObject(parent), _userApi(api ? std::move(api) : std::make_shared<const UserApi>()),
      _profile(std::make_shared<UserProfile>()) {
    updateUserProfileFromMap(SharedPreferenceUtils::getUserProfileJson(), false);
    UserProfileBase::install(_profile);
}

// The profile stays registered until the next controller replaces it: the registry may be going
// away itself when the last controller is destroyed at exit.
UserController::~UserController() {
    onClose();
}

// ---- the bus

void UserController::onInit() {
    _tokenSubscription.cancel();
    _tokenSubscription = eventBus().onMessage<XEvent::pushDeviceTokenReplay>(
        this, [this](const EventMessage<QString>& message) { _onDeviceToken(message.data); });
    _errorCodeSubscription.cancel();
    _errorCodeSubscription = eventBus().onMessage<XEvent::httpErrorCode>(
        this, [this](const EventMessage<HttpErrorCode>& message) {
            const HttpErrorCode& failed = message.data;
            // Departure: also a refusal holding the expired-token text, whatever its code, not "10005" alone: a
            // session the server no longer takes would run on, every later call refused.
            if (failed.code == ApiErrorCode::tokenExpired() ||
                failed.message.toLower().contains(ApiErrorCode::tokenErrorMessage())) {
                sessionExpired(failed.token);
            }
        });
}

void UserController::onClose() {
    _tokenSubscription.cancel();
    _errorCodeSubscription.cancel();
}

void UserController::_onDeviceToken(const QString& token) {
    DeviceToken::install(token);
    // Tells the server the new token.
    startGuarded(loggedFailure(getUserProfileAsync(true), QStringLiteral("telling the server the device token")),
                 QStringLiteral("getUserProfileAsync"));
}

void UserController::sessionExpired(const QString& token) {
    // A call of an earlier sign-in (answered after the user signed out, or signed in again) ends
    // nothing of the present one.
    if (!isLogined() || token != _profile->token.value()) {
        return;
    }
    _signOutExpired();
}

void UserController::requireSignIn() {
    emit signedOut(SignOutReason::signInRequired);
}

void UserController::_signOutExpired() {
    // Several calls may fail with the expired code at once, and signing out itself may answer it too:
    // one sign-out serves them all.
    if (_expiredSignOutRunning) {
        return;
    }
    _expiredSignOutRunning = true;
    startGuarded(_runExpiredSignOut(), QStringLiteral("UserController.sessionExpired"));
}

QCoro::Task<void> UserController::_runExpiredSignOut() {
    Log::w(QStringLiteral("UserController: the server ended the sign-in; signing out"));
    auto signOut = logout(SignOutReason::sessionExpired);
    co_await _life.guard(std::move(signOut));
    _expiredSignOutRunning = false;
}

// ---- queries

bool UserController::isLogined() const {
    const UserProfile& p = *_profile;
    return p.isLogined.value() && p.userId.value() > 0 && p.loginTimestamp.value() > 0 && !p.token.value().isEmpty();
}

qint64 UserController::userId() const {
    return isLogined() ? _profile->userId.value() : 0;
}

std::optional<QString> UserController::userToken() const {
    return isLogined() ? std::optional<QString>(_profile->token.value()) : std::nullopt;
}

QString UserController::nickName() const {
    return isLogined() ? _profile->nickName.value() : QString();
}

bool UserController::isSuperAdministrator() const {
    return _profile->type.value() == UserProfile::kSuperAdministratorType;
}

QString UserController::registerDays() const {
    const qint64 added = _profile->addTime.value().value_or(-1);
    if (added <= 0) {
        return QStringLiteral("-");
    }
    const qint64 seconds = (Clock::instance().now().toMSecsSinceEpoch() - added) / 1000;
    const auto days = static_cast<qint64>(std::ceil(static_cast<double>(seconds) / 86400.0));
    return days >= 0 ? QString::number(days) : QStringLiteral("-");
}

bool UserController::isLocalDataExpired() const {
    if (!_loginTime) {
        return true;
    }
    return _loginTime->secsTo(Clock::instance().now()) >= kLocalDataLifetimeSeconds;
}

UserResponseProfile UserController::getUserResponseProfile() const {
    const UserProfile& p = *_profile;
    const QString name = nickName();
    return UserResponseProfile([&](UserResponseProfileBuilder& b) {
        b.userId() = p.userId.value();
        b.nickname() = name;
        b.icon() = p.icon.value();
        b.type() = p.type.value();
        b.forbidTalk() = p.forbidTalk.value();
        b.follow() = false;
        b.followerCount() = 0;
        b.fansCount() = 0;
        b.momentCount() = 0;
        b.inBlacklist() = false;
    });
}

IconSource UserController::getUserCoverImageProvider() const {
    const QString cover = _profile->coverImgUrl.value();
    return cover.isEmpty() ? IconSource(AssetImageSource{kCoverAsset}) : IconUtil::getImageSource(cover);
}

// ---- the profile map

void UserController::updateUserProfileFromMap(const QVariantMap& map, bool doSave) {
    _maxAccountSize = toInt(map.value(QStringLiteral("maxAccountSize")));
    _profile->applyMap(map);
    if (doSave) {
        startGuarded(loggedFailure(saveUserProfile(), QStringLiteral("storing the profile")),
                     QStringLiteral("saveUserProfile"));
    }
}

void UserController::updateUserProfileFromMap(const Json& map, bool doSave) {
    const QVariant loose = looseValueFromJson(map);
    if (loose.typeId() != QMetaType::QVariantMap) {
        Log::w(QStringLiteral("UserController: a profile that is not a map is ignored"));
        return;
    }
    updateUserProfileFromMap(loose.toMap(), doSave);
}

QCoro::Task<UserResult<>> UserController::saveUserProfile() {
    nlohmann::ordered_json map = _profile->toMap();
    auto save = SharedPreferenceUtils::saveOrderedUserProfileJson(std::move(map));
    if (!co_await std::move(save)) {
        co_return UserResult<>::failure(Failure<UserError>(UserError::notStored));
    }
    co_return Done{};
}

// ---- signing in

namespace {
using UserFailed = Failure<UserError>;

// The failure of a call the server refused (or that did not reach it).
template <typename T = Done>
UserResult<T> userRequestFailed(const ApiResponseBase& response) {
    return UserResult<T>::failure(UserFailed(UserError::requestFailed, response));
}
}  // namespace

template <typename Response>
QCoro::Task<UserResult<>> UserController::_finishLogin(Response response, std::function<void()> applied) {
    if (response.status() && response.data()) {
        _loginTime = Clock::instance().now();
        updateUserProfileFromMap(response.data()->toMap(), false);
        if (applied) {
            applied();
        }
        auto save = saveUserProfile();
        // Signed in all the same: a token the credential store did not keep serves this run.
        logFailure(co_await _life.guard(std::move(save)), QStringLiteral("storing the profile"));
        if (_profile->isLogined.value()) {
            co_return Done{};
        }
        co_return UserResult<>::failure(UserFailed(UserError::notSignedIn, response));
    }
    co_return userRequestFailed(response);
}

QCoro::Task<UserResult<>> UserController::loginByPhone(QString phoneNumber, QString code) {
    auto request = _api().loginByPhone(std::move(phoneNumber), std::move(code));
    auto response = co_await _life.guard(std::move(request));
    // Whoever proves the phone anew starts without the device authentication of an earlier sign-in;
    // the password sign-in keeps it.
    auto finish = _finishLogin(std::move(response), [] { deviceAuthenticateResult().set(std::nullopt); });
    co_return co_await std::move(finish);
}

QCoro::Task<UserResult<>> UserController::loginByPassword(QString phoneNumber, QString password) {
    auto request = _api().loginByPassword(std::move(phoneNumber), std::move(password));
    auto response = co_await _life.guard(std::move(request));
    auto finish = _finishLogin(std::move(response));
    co_return co_await std::move(finish);
}

// ---- the profile from the server

QCoro::Task<UserResult<std::shared_ptr<UserProfile>>> UserController::getUserProfileAsync(bool forced) {
    Log::d(QStringLiteral("getUserProfileAsync(forced: %1)...").arg(forced ? "true" : "false"));
    const std::shared_ptr<UserProfile> profile = _profile;
    if ((forced || !_profileLoaded) && isLogined()) {
        auto fetch = fetchUserResponseProfile();
        UserResult<UserResponseProfile> fetched = co_await _life.guard(std::move(fetch));
        co_return std::move(fetched).transform([&profile](const UserResponseProfile&) { return profile; });
    }
    co_return profile;
}

QCoro::Task<UserResult<UserResponseProfile>> UserController::fetchUserResponseProfile() {
    if (!isLogined()) {
        co_return UserResult<UserResponseProfile>::failure(UserFailed(UserError::notSignedIn));
    }
    auto request = _api().userProfileGet();
    const auto response = co_await _life.guard(std::move(request));
    // An expired sign-in has signed out through the HTTP client by now.
    if (!response.status() || !response.data()) {
        co_return userRequestFailed<UserResponseProfile>(response);
    }
    updateUserProfileFromMap(response.data()->toMap());
    _profileLoaded = true;
    co_return *response.data();
}

// ---- passwords

QCoro::Task<UserResult<>> UserController::passwordReset(QString phoneNumber, QString code, QString password) {
    auto request = _api().passwordReset(std::move(phoneNumber), std::move(code), std::move(password));
    const auto response = co_await _life.guard(std::move(request));
    if (response.status() && !response.rawData().is_null()) {
        updateUserProfileFromMap(response.rawData(), false);
        auto save = saveUserProfile();
        // Signed in all the same: a token the credential store did not keep serves this run.
        logFailure(co_await _life.guard(std::move(save)), QStringLiteral("storing the profile"));
        co_return Done{};
    }
    co_return userRequestFailed(response);
}

QCoro::Task<UserResult<>> UserController::passwordRetrieve(QString phoneNumber, QString code, QString password) {
    auto request = _api().passwordRetrieve(std::move(phoneNumber), std::move(code), std::move(password));
    const auto response = co_await _life.guard(std::move(request));
    if (response.status()) {
        co_return Done{};
    }
    co_return userRequestFailed(response);
}

// ---- profile edits

QCoro::Task<UserResult<>> UserController::_editProfile(std::optional<QString> nickName, std::optional<QString> summary,
                                                       std::optional<QString> start, std::optional<QString> end) {
    // Every edit sends all four values: the changed ones new, the others as the profile holds them.
    const UserProfile& p = *_profile;
    QString sentNickName = nickName.value_or(p.nickName.value());
    QString sentSummary = summary.value_or(p.summary.value());
    QString sentStart = start.value_or(p.notDisturbStart.value());
    QString sentEnd = end.value_or(p.notDisturbEnd.value());
    auto request = _api().userProfileEdit(std::move(sentNickName), std::move(sentSummary), std::move(sentStart),
                                             std::move(sentEnd));
    const auto response = co_await _life.guard(std::move(request));
    if (!response.status()) {
        co_return userRequestFailed(response);
    }
    co_return Done{};
}

QCoro::Task<UserResult<>> UserController::changeNickName(QString text) {
    auto edit = _editProfile(text, std::nullopt, std::nullopt, std::nullopt);
    const UserResult<> edited = co_await _life.guard(std::move(edit));
    co_return edited.transform([&](const Done& done) {
        _profile->nickName.set(text);
        eventBus().fireMessage<XEvent::userProfileChanged>(_profile->userId.value());
        return done;
    });
}

QCoro::Task<UserResult<>> UserController::changeSummary(QString text) {
    auto edit = _editProfile(std::nullopt, text, std::nullopt, std::nullopt);
    const UserResult<> edited = co_await _life.guard(std::move(edit));
    co_return edited.transform([&](const Done& done) {
        _profile->summary.set(text);
        eventBus().fireMessage<XEvent::userProfileChanged>(_profile->userId.value());
        return done;
    });
}

QCoro::Task<UserResult<>> UserController::editNoAlertTimeRange(QString start, QString end) {
    if (start == _profile->notDisturbStart.value() && end == _profile->notDisturbEnd.value()) {
        co_return UserResult<>::failure(UserFailed(UserError::unchanged));
    }
    auto edit = _editProfile(std::nullopt, std::nullopt, start, end);
    const UserResult<> edited = co_await _life.guard(std::move(edit));
    co_return edited.transform([&](const Done& done) {
        _profile->notDisturbStart.set(start);
        _profile->notDisturbEnd.set(end);
        return done;
    });
}

QCoro::Task<UserResult<>> UserController::_changePicture(SelectedFile picked, bool cover) {
    auto upload = cover ? _api().userProfileCoverImg(picked) : _api().userProfileIcon(picked);
    const ApiResponse<QString> response = co_await _life.guard(std::move(upload));
    if (!response.status() || !response.data()) {
        co_return userRequestFailed(response);
    }
    (cover ? _profile->coverImgUrl : _profile->icon).set(*response.data());
    eventBus().fireMessage<XEvent::userProfileChanged>(_profile->userId.value());
    co_return Done{};
}

QCoro::Task<UserResult<>> UserController::changeUserIcon(SelectedFile picked) {
    return _changePicture(std::move(picked), false);
}

QCoro::Task<UserResult<>> UserController::changeUserCover(SelectedFile picked) {
    return _changePicture(std::move(picked), true);
}

QCoro::Task<UserResult<>> UserController::revokeAccount(QString code) {
    auto request = _api().userUnregister(std::move(code));
    const auto response = co_await _life.guard(std::move(request));
    if (!response.status()) {
        co_return userRequestFailed(response);
    }
    co_return Done{};
}

QCoro::Task<UserResult<QString>> UserController::userInviteCode(qint64 familyId, qint64 masterMemId,
                                                                 std::optional<qint64> targetMemId) {
    auto request = _api().userInviteCode(familyId, masterMemId, targetMemId);
    const auto response = co_await _life.guard(std::move(request));
    if (!response.status() || !response.data() || response.data()->inviteCode().isEmpty()) {
        co_return userRequestFailed<QString>(response);
    }
    co_return response.data()->inviteCode();
}

// ---- signing out

QCoro::Task<void> UserController::logout(SignOutReason why) {
    const bool wasSignedIn = isLogined();
    _loginTime.reset();
    // Signing out is this device's own affair and never waits for the server, offline neither; the
    // request takes the token as it starts, before it is cleared below.
    // Departure: the sign-out goes on without the server's answer, not after it: offline, or with a server that
    // does not answer, it would hang until the request's own time-out.
    startGuarded(_tellServerLoggedOut(), QStringLiteral("logout"));
    _doAfterUserLogout();
    // Told before the save is awaited: whoever follows stops what still calls the server at once.
    if (wasSignedIn) {
        emit signedOut(why);
    }
    auto save = saveUserProfile();
    logFailure(co_await _life.guard(std::move(save)), QStringLiteral("storing the signed-out profile"));
}

QCoro::Task<void> UserController::_tellServerLoggedOut() {
    auto request = _api().logout();
    const auto response = co_await _life.guard(std::move(request));
    Log::d(QStringLiteral("logout: %1").arg(response.status() ? "true" : "false"));
}

void UserController::_doAfterUserLogout() {
    // The id, bid, type, talk flag and quiet hours stay: the stored map keeps the last user's id.
    _profileLoaded = false;
    UserProfile& p = *_profile;
    for (Rx<QString>* text : {&p.nickName, &p.icon, &p.coverImgUrl, &p.summary, &p.phone, &p.token}) {
        text->set(QString());
    }
    p.loginTimestamp.set(0);
    p.addTime.set(std::nullopt);
    p.hasBindPassword.set(false);
    p.isLogined.set(false);
}
