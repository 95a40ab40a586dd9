#pragma once

#include "app/core/network_api/user/user_response_profile.h"
#include "app/page/mine/mine_page_frame.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/lifetime.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppStartBase;
class MineTile;
class UserController;

// The account screen ("/accountNumberSettings"): the avatar and nickname leading to the profile
// editor, the password change, the account cancellation, and signing out after a confirmation.
// It shows the server's profile record (its "nickname" and "icon"), first made from the profile held
// here and replaced by each answer of the server, fetched when the screen opens and again whenever
// another screen changes the profile.
class AccountSettingsPage : public MinePageFrame {
    Q_OBJECT
public:
    AccountSettingsPage(UserController* user, AppStartBase* shell, QWidget* parent = nullptr);
    ~AccountSettingsPage() override;

    MineTile* profileRow() const { return _profileRow; }
    MineTile* passwordRow() const { return _passwordRow; }
    MineTile* cancelRow() const { return _cancelRow; }
    QWidget* logoutButton() const { return _logout; }
    QString shownNickname() const;

    QCoro::Task<void> loadProfile();
    // The logout button: the confirmation, then signing out.
    QCoro::Task<void> logout();

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    MineTile* _profileRow = nullptr;
    MineTile* _passwordRow = nullptr;
    MineTile* _cancelRow = nullptr;
    QWidget* _logout = nullptr;
    QWidget* _nickname = nullptr;
    std::optional<UserResponseProfile> _shown;
    EventSubscription _profileChanged;
    UserController* _user;
    AppStartBase* _shell;
    Lifetime _life;
};
