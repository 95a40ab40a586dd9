#pragma once

#include "app/page/mine/mine_tile.h"
#include "common/ui/refresh_page/refreshable_page_state.h"
#include "common/utils/convert/enum_lookup.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

class UserController;
class UserProfile;

// The page's one block: the signed-in user's profile.
enum class ProfileEditorBlocks { fields };
QB_ENUM_NAMES(ProfileEditorBlocks, fields)

// The profile editor ("/user/profile_editor"): the cover with its change button, then the avatar,
// the nickname and the synopsis, each changed on the server at once (no save button). A refreshable
// page of one block: the profile held locally shows at once, the server's follows as a pull-down
// refresh when the page opens, and a pull-down or F5 loads it again; a load that fails shows the
// failure view under what was shown, with its reload. Every change of the profile shows at once.
class ProfileEditorPage : public RefreshablePageState {
    Q_OBJECT
public:
    explicit ProfileEditorPage(UserController* user, QWidget* parent = nullptr);

    QWidget* cover() const { return _cover; }
    QWidget* coverButton() const { return _coverButton; }
    MineTile* avatarRow() const { return _avatarRow; }
    MineTile* nicknameRow() const { return _nicknameRow; }
    QString shownCover() const { return _coverUrl; }

    QCoro::Task<void> editNickname();
    QCoro::Task<void> editSynopsis();

protected:
    void onInitPageController(PageLoadingController& page) override;
    QWidget* pageBuilder(PageLoadingController& page) override;
    QString getAppBarTitle() const override;

private:
    // The editor for the profile of the block's item.
    QWidget* _buildFields(const UserProfile& profile);

    // The views of the fields as last built (the block rebuilds them on its own).
    QPointer<QWidget> _cover;
    QPointer<QWidget> _coverButton;
    QPointer<MineTile> _avatarRow;
    QPointer<MineTile> _nicknameRow;
    QPointer<MineTile> _synopsisRow;
    QString _coverUrl;
    UserController* _user;
};
