#pragma once

#include "app/core/controller/sign_out_reason.h"
#include "app/core/controller/user_profile.h"
#include "app/core/controller/user_results.h"
#include "app/core/network_api/common/api_call.h"
#include "app/core/network_api/user/user_response_invite_code.h"
#include "app/core/network_api/user/user_response_profile.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/failure.h"
#include "common/utils/media/icon_util.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class UserApi;

// The privacy lock's device authentication in this run: none until asked (and after an SMS-code
// sign-in), true after a passed check or while the lock is off, false after a failed one or on a
// device that cannot check. The lock's screens read and set it; the SMS-code sign-in forgets it.
Rx<std::optional<bool>>& deviceAuthenticateResult();

// Owns the one profile and everything that changes it: restores it when made, signs in by SMS code
// or password, fetches and edits the profile, changes or recovers the password, signs out, and
// reacts to a new push device token on the bus. Every call the server refuses for an expired sign-in
// ("10005"), whoever made it, is heard on the bus (`httpErrorCode`, posted by the HTTP client) and
// signs the user out once. A sign-out is announced (`signedOut`, with the reason); the application shell that owns
// the page stack follows it to the sign-in page: nothing here navigates.
//
// The profile is installed, permanently, as the UserProfileBase the HTTP client signs every request
// with, until a new controller installs its own. The server calls go through the UserApi it is handed
// (the real one when none is). Neither
// passwords nor SMS codes nor the token reach the log.
class UserController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLocalDataLifetimeSeconds = 604800;

    explicit UserController(std::shared_ptr<const UserApi> api = nullptr, QObject* parent = nullptr);
    ~UserController() override;

    // The start hook: subscribes to the bus (again cancelling an earlier subscription); the stop hook
    // cancels the subscription.
    void onInit();
    void onClose();

    UserProfile& profile() const { return *_profile; }
    const std::shared_ptr<UserProfile>& profileShared() const { return _profile; }
    // The most ledgers the user may create, from the last map applied; null when not known.
    std::optional<qint64> maxAccountSize() const { return _maxAccountSize; }
    // When the user signed in during this run; null at start and after signing out.
    const std::optional<QDateTime>& loginTime() const { return _loginTime; }
    bool profileLoaded() const { return _profileLoaded; }

    // Signed in with a complete session: flag, id, sign-in time stamp and token.
    bool isLogined() const;
    qint64 userId() const;
    std::optional<QString> userToken() const;
    QString nickName() const;
    bool isSuperAdministrator() const;
    // Whole days since registration, rounded up, as text; "-" when unknown.
    QString registerDays() const;
    // True unless the user signed in during this run less than seven days ago.
    bool isLocalDataExpired() const;
    UserResponseProfile getUserResponseProfile() const;
    // The cover picture: the profile's cover address, else the default cover asset.
    IconSource getUserCoverImageProvider() const;

    // Signing in by SMS code also forgets the device authentication of an earlier sign-in; by
    // password it stays.
    QCoro::Task<UserResult<>> loginByPhone(QString phoneNumber, QString code);
    QCoro::Task<UserResult<>> loginByPassword(QString phoneNumber, QString password);
    // Fetches the profile from the server when `forced` or not fetched yet in this run, and the user is
    // signed in; an expired login signs out. Answers the profile, or the failed call (the profile
    // stays as it was: profileShared()).
    QCoro::Task<UserResult<std::shared_ptr<UserProfile>>> getUserProfileAsync(bool forced);
    // Fetches the profile from the server while the user is signed in, applies and stores it as
    // getUserProfileAsync does, and answers the server's record as it came: its "nickname" and "icon"
    // are the account's own, also where the stored profile keeps another name (applying a map reads
    // the stored form's "nickName" only). `notSignedIn` without a sign-in.
    QCoro::Task<UserResult<UserResponseProfile>> fetchUserResponseProfile();
    // Applies `map` to the profile (maxAccountSize first), then saves when `doSave` (not awaited).
    void updateUserProfileFromMap(const QVariantMap& map, bool doSave = true);
    void updateUserProfileFromMap(const nlohmann::ordered_json& map, bool doSave = true);
    // Stores the profile's map under "key_userProfileJson" (the token into the credential store);
    // `notStored` when the credential store did not do its part.
    QCoro::Task<UserResult<>> saveUserProfile();

    QCoro::Task<UserResult<>> passwordReset(QString phoneNumber, QString code, QString password);
    QCoro::Task<UserResult<>> passwordRetrieve(QString phoneNumber, QString code, QString password);
    QCoro::Task<UserResult<>> changeNickName(QString text);
    QCoro::Task<UserResult<>> changeSummary(QString text);
    // `unchanged` when the range is the profile's.
    QCoro::Task<UserResult<>> editNoAlertTimeRange(QString start, QString end);
    // Uploads the picture the user picked and keeps its address in the profile.
    QCoro::Task<UserResult<>> changeUserIcon(SelectedFile picked);
    QCoro::Task<UserResult<>> changeUserCover(SelectedFile picked);
    QCoro::Task<UserResult<>> revokeAccount(QString code);
    // A new invitation code into the ledger from the user's member (into a member slot, or none for a
    // new member); an answer without a code is a failed call too.
    QCoro::Task<UserResult<QString>> userInviteCode(qint64 familyId, qint64 masterMemId,
                                                    std::optional<qint64> targetMemId);
    // Empties and saves the local profile at once, and tells the server without waiting for it (the
    // request goes with the token it starts with; its answer is only logged). Nothing in it can
    // fail for the caller: it ends when the emptied profile is saved, and announces `signedOut(why)`
    // when somebody was signed in.
    QCoro::Task<void> logout(SignOutReason why = SignOutReason::userAsked);

    // A call sent with `token` was refused for an expired sign-in: signs out once (`sessionExpired`),
    // unless that sign-in is over already.
    void sessionExpired(const QString& token);
    // A screen for signed-in users found nobody signed in: announced for the shell to send the user
    // to the sign-in page.
    void requireSignIn();

signals:
    // The user is signed out now (for `signInRequired`: was not signed in), and why.
    void signedOut(SignOutReason why);

private:
    // `applied` runs right after a successful answer is applied to the profile.
    template <typename Response>
    QCoro::Task<UserResult<>> _finishLogin(Response response, std::function<void()> applied = {});
    QCoro::Task<UserResult<>> _editProfile(std::optional<QString> nickName, std::optional<QString> summary,
                                           std::optional<QString> start, std::optional<QString> end);
    QCoro::Task<UserResult<>> _changePicture(SelectedFile picked, bool cover);
    void _doAfterUserLogout();
    QCoro::Task<void> _tellServerLoggedOut();
    // The application's full sign-out, started once for any number of expired-login answers.
    void _signOutExpired();
    QCoro::Task<void> _runExpiredSignOut();
    void _onDeviceToken(const QString& token);

    const UserApi& _api() const { return *_userApi; }

    std::shared_ptr<const UserApi> _userApi;
    std::shared_ptr<UserProfile> _profile;
    std::optional<qint64> _maxAccountSize;
    std::optional<QDateTime> _loginTime;
    bool _profileLoaded = false;
    bool _expiredSignOutRunning = false;
    EventSubscription _tokenSubscription;
    EventSubscription _errorCodeSubscription;
    Lifetime _life;
};
