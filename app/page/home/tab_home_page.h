#pragma once

#include "app/core/init/app_context.h"
#include "app/page/home/home_ledger.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppBarNormal;
class ChatController;
class EmptyView;
class HomeState;
class HomeLedgerCard;
class HomeLedgerModel;
class NetworkStatusBar;
class PrivacyGate;
class QLabel;
class QScrollArea;
class QStackedWidget;
class TabHomeStatisticsBar;
class ElidedLabel;

// The ledger tab of the home screen: the app bar (title with the ledger count, or "connecting"; the
// create/join/sort menu), the failed-network bar, the cross-ledger totals and one card per ledger.
// Made once by the home screen (over its home state, with the services of `context` it uses: the
// chat and the tab status) and kept while the other tab shows. The cards follow the rows of a
// HomeLedgerModel: a changed row reads its card again, inserted, removed and moved rows add, drop
// and move cards; the others are left as they are. `privacyGate` is the lock laid over the window
// when the user asked for it; none for no lock.
class TabHomePage : public QWidget {
    Q_OBJECT
public:
    TabHomePage(HomeState& state, const AppContext& context, PrivacyGate* privacyGate = nullptr,
                QWidget* parent = nullptr);
    ~TabHomePage() override;

    // Where the list was last scrolled to; a new tab starts there.
    static double& lastScrollOffset();
    // Follows every scroll of the card list: keeps its offset for the next tab.
    static void scrollControllerListener(int offset);

    // Brings the list to the state and reads every card again (the theme or language changed).
    void refresh();
    // Opening a ledger: its own screen on a phone, beside the list otherwise.
    void onChatRoomTapped(qint64 familyId);
    void onPopMenuClick(OperationEnum operation);
    // Scrolls the list so that the card of the ledger at `index` begins the visible area: a second
    // tap on the home tab goes to the next ledger with unread messages.
    void scrollToLedgerAt(int index);
    // Opens the app bar's menu.
    void openMenu();

    qint64 activeFamilyId() const;
    QString titleText() const;
    const QList<HomeLedgerCard*>& cards() const { return _cards; }
    HomeLedgerModel* model() const { return _model; }
    QScrollArea* list() const { return _list; }
    TabHomeStatisticsBar* statisticsBar() const { return _statisticsBar; }
    AppBarNormal* appBar() const { return _appBar; }
    QWidget* menuButton() const { return _menuButton; }
    bool showsEmptyView() const;
    // Whether the privacy lock was applied when the tab was made.
    bool privacyLocked() const { return _privacyLocked; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _applyPrivacyLock(PrivacyGate* gate);
    void _afterFirstFrame();
    void _refreshTitle();
    // The title, menu, totals and empty prompt after the list or the options changed.
    void _refreshChrome();
    void _markActive();
    void _insertCards(int first, int last);
    void _removeCards(int first, int last);
    void _moveCards(int first, int last, int before);
    // Reads the cards of the rows again; the totals across ledgers too when `roles` touch them.
    void _readCards(int first, int last, const QList<int>& roles = {});
    void _afterListChange();
    void _refreshMenuButton(bool hasLedgers);
    void _layoutCards();
    bool _tabletLayout() const;

    HomeState& _state;
    AppMainTabStatus* _tabs = nullptr;
    HomeLedgerModel* _model = nullptr;
    AppBarNormal* _appBar = nullptr;
    QStackedWidget* _title = nullptr;
    ElidedLabel* _titleLabel = nullptr;
    QWidget* _menuButton = nullptr;
    QLabel* _menuIcon = nullptr;
    QLabel* _menuText = nullptr;
    NetworkStatusBar* _networkBar = nullptr;
    TabHomeStatisticsBar* _statisticsBar = nullptr;
    QStackedWidget* _body = nullptr;
    QScrollArea* _list = nullptr;
    QWidget* _listContent = nullptr;
    EmptyView* _empty = nullptr;
    QList<HomeLedgerCard*> _cards;
    bool _privacyLocked = false;
    Lifetime _life;
};
