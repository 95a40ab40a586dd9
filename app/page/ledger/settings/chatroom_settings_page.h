#pragma once

#include "app/core/controller/family_results.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/page/ledger/settings/ledger_settings_roles.h"
#include "common/ui/dialog/dialog_route.h"
#include "common/utils/runtime/lifetime.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatController;
class ChatRoom;
class ChatRoomController;
class FamilyController;
class QVBoxLayout;

// The settings hub of one ledger (route "/chatroom/settings", `familyId`): its members, its own
// settings, the member permissions for managers, the settings of this device and the ledger actions.
// It reads the ledger from its room at every rebuild; each action checks the user's
// role again when it runs, since the ledger may have changed since the row was drawn.
class ChatroomSettingsPage : public QWidget {
    Q_OBJECT
public:
    // The three member permissions of the ledger.
    enum class Permission { onlyManagersInvite, forbidEditCategories, forbidEditOthersCharges };

    // `familyId` none: read from the route.
    ChatroomSettingsPage(FamilyController* families, ChatController* chat, std::optional<qint64> familyId = std::nullopt,
                         QWidget* parent = nullptr);

    qint64 familyId() const { return _familyId; }
    // The ledger's room controller, through which the page changes the room.
    std::shared_ptr<ChatRoomController> roomController() const;
    std::optional<FamilyResponseDetail> currentFamily() const;
    LedgerSettingsRoles roles() const;
    // ---- the ledger as the user stands in it, read afresh at each call ----
    // The first member of the ledger (removed ones included) bound to the signed-in user.
    std::optional<FamilyResponseMember> myMember() const;
    // Its manage flag; none without a member.
    FamilyManageFlag myManageFlag() const;
    bool isAdminUser() const;
    // Manager, or invitations open to members; false for a ledger not in the list.
    bool iCanInviteOrEdit() const;
    // The active members; 0 for a ledger not in the list.
    int familyMemberCount() const;
    // The position of the first member bound to `userId`, -1 when none.
    int findIndex(qint64 userId) const;
    const QString& ledgerName() const { return _ledgerName; }
    const QString& nickname() const { return _nickname; }

    // The refresh at opening.
    QCoro::Task<void> loadRemote();

    // ---- the edits; each does nothing for a user who may not make it now ----
    QCoro::Task<void> clickChangeAccountName();
    QCoro::Task<void> changeNickname();
    QCoro::Task<void> clickChangeCurrency();
    QCoro::Task<void> changeStatisticsRange();
    QCoro::Task<void> clickChangeTimeZone();
    QCoro::Task<void> setPermission(Permission permission, bool on);
    QCoro::Task<void> leaveFamily();
    // The confirmation's "确定": leaves, then closes the question and goes home; a refusal keeps it.
    QCoro::Task<bool> confirmLeave(DialogCloser question);
    void toggleHideExpense();
    void toggleHideIncome();
    QCoro::Task<void> clickMemberAdd();
    // A member's tile: the member's view, with the member's stored values.
    void memberClicked(const FamilyResponseMember& member);
    void goTransferAccountBook();
    void goDeleteFamily();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FamilyController* _families;
    ChatController* _chat;
    // Sends an edited text of the ledger; true when the server took it.
    using SendText = std::function<QCoro::Task<bool>(FamilyController& families, QString text)>;

    // The text editor over `*shown`; a saved text replaces it and the ledger is refreshed.
    QCoro::Task<void> _editText(QString title, QString* shown, SendText send);
    void _rebuild();
    void _readMember();
    void _afterOwnChange();
    void _notifyFamilies();
    // Saves a ledger option (the saved notice or the failure told), then reloads the room's newest
    // page and this page.
    QCoro::Task<void> _saveThenReload(QCoro::Task<FamilyResult<>> change);
    QWidget* _memberGrid(const FamilyResponseDetail& detail, const LedgerSettingsRoles& roles);
    // The side of a member's picture for the page's width: five tiles to a row.
    int _tileSize() const;
    QWidget* _row(const QString& name, const QString& title, QWidget* value, bool usable,
                  std::function<void()> onTap);
    QWidget* _switchRow(const QString& name, const QString& title, bool on, std::function<void(bool)> onToggle);
    QWidget* _heading(const QString& text);
    QWidget* _actionButton(const QString& name, const QString& text, std::function<void()> onTap);
    void _openWithFamily(const QString& route);
    // Opens the route with the ledger for its manager; anyone else is told the privilege is needed.
    void _openAsManager(const QString& route);
    void _startAction(QCoro::Task<void> task, const char* what);

    qint64 _familyId = 0;
    // The ledger's room, found once in the directory the page was handed; what the page reads and
    // changes of it only while the ledger is listed.
    std::shared_ptr<ChatRoom> _room;
    QString _ledgerName;
    QString _nickname;
    qint64 _memId = 0;
    qint64 _memberType = 0;
    QString _birthday;
    QVBoxLayout* _sections = nullptr;
    // The tile side the member grid was last built with; 0 before the first grid.
    int _builtTileSize = 0;
    // Where the switches of the last build stood, by name, while the page is built anew.
    QHash<QString, double> _switchPositions;
    Lifetime _life;
};
