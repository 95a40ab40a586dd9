#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "common/utils/runtime/lifetime.h"

#include <qcoro/qcorotask.h>

class MineTile;

// The profile editor ("/user/profile_editor"): the cover with its change button, then the avatar,
// the nickname and the synopsis, each changed on the server at once (no save button). It shows the
// profile held locally at once and fetches it anew when it opens; every change of the profile
// shows at once.
class ProfileEditorPage : public MinePageFrame {
    Q_OBJECT
public:
    explicit ProfileEditorPage(QWidget* parent = nullptr);

    QWidget* cover() const { return _cover; }
    QWidget* coverButton() const { return _coverButton; }
    MineTile* avatarRow() const { return _avatarRow; }
    MineTile* nicknameRow() const { return _nicknameRow; }
    MineTile* synopsisRow() const { return _synopsisRow; }
    QString shownCover() const { return _coverUrl; }

    QCoro::Task<void> load();
    QCoro::Task<void> editNickname();
    QCoro::Task<void> editSynopsis();

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    QWidget* _cover = nullptr;
    QWidget* _coverButton = nullptr;
    MineTile* _avatarRow = nullptr;
    MineTile* _nicknameRow = nullptr;
    MineTile* _synopsisRow = nullptr;
    QString _coverUrl;
    Lifetime _life;
};
