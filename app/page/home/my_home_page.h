#pragma once

#include "app/core/init/app_context.h"
#include "app/page/home/home_layout.h"
#include "common/utils/runtime/lifetime.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppMainTabStatus;
class BottomNavigationBarMain;
class HomeLedgerCard;
class HomeState;
class QLabel;
class QStackedWidget;
class ScaffoldKey;
class TabHomePage;

// The right pane of the two-pane home: the opened ledger's room, or the brand picture on grey.
class HomeRightPane : public QWidget {
    Q_OBJECT
public:
    explicit HomeRightPane(QWidget* parent = nullptr);
    // Shows `content` (owned) in place of the brand picture; null brings the picture back.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }
    void setBrandSide(double side);
    // Where the brand picture is drawn; empty while content shows.
    QRectF brandRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> _content;
    double _brandSide = 0;
    QPixmap _brand;
};

// The screen of a signed-in user ("/home"): the ledger tab and the mine tab with the bottom bar; in
// a landscape window of a tablet or desktop the tabs stand in a left column beside the opened
// ledger. Signed out it only says so and sends the user to the sign-in page, once. Its home state is
// made over the controllers of `context` (the family, chat and user controllers) and handed to its
// parts.
class MyHomePage : public QWidget {
    Q_OBJECT
public:
    explicit MyHomePage(const AppContext& context, QWidget* parent = nullptr);
    // Over `state` (kept by the caller for the page's life) in place of the state of the context.
    MyHomePage(const AppContext& context, HomeState& state, QWidget* parent = nullptr);
    ~MyHomePage() override;

    const HomeLayout& homeLayout() const { return _layout; }
    bool isSignedOutView() const { return _signedOut != nullptr; }
    QLabel* signedOutLabel() const { return _signedOut; }
    TabHomePage* tabHome() const { return _tabHome; }
    QWidget* scaffold() const { return _scaffold; }
    QStackedWidget* tabStack() const { return _stack; }
    BottomNavigationBarMain* bottomBar() const { return _bar; }
    HomeRightPane* rightPane() const { return _right; }
    // The ledger shown beside the list; 0 for none.
    qint64 paneFamilyId() const { return _paneFamilyId; }

    // A back press: true when it leaves the application (then every box is written).
    bool onWillPop();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MyHomePage(const AppContext& context, std::unique_ptr<HomeState> own, HomeState* state, QWidget* parent);
    void _buildSignedOut();
    void _buildTabs();
    void _rebuildScaffold();
    void _relayout();
    void _refreshRightPane();
    // A change of the window's shape moves an open ledger between the layouts (home_layout_switch.cpp):
    // the room beside the list becomes the room's page above home, and back.
    void _watchStack();
    void _followStack(const QSize& size);
    void _paneRoomToPage(qint64 familyId);
    // The ledger's row in the home list, or null.
    HomeLedgerCard* _ledgerRow(qint64 familyId) const;
    // Takes the rooms' pages off the stack; gives the ledger that was open in one (0 for none).
    qint64 _roomPagesToPane();

    std::shared_ptr<ScaffoldKey> _scaffoldKey;
    AppMainTabStatus* _status = nullptr;
    std::unique_ptr<AppMainTabStatus> _ownStatus;
    HomeLayout _layout;
    // Laid out at its window's size once (not only at the size it was made with).
    bool _laidOut = false;
    QLabel* _signedOut = nullptr;
    QWidget* _scaffold = nullptr;
    QStackedWidget* _stack = nullptr;
    TabHomePage* _tabHome = nullptr;
    QWidget* _tabMine = nullptr;
    BottomNavigationBarMain* _bar = nullptr;
    HomeRightPane* _right = nullptr;
    qint64 _paneFamilyId = 0;
    // The ledger whose room is moving into the pane from its page: its input bar stays as it was.
    qint64 _paneKeepsInputOf = 0;
    // The page stack home stands in; its size is the window's, also while pages above hide home.
    QPointer<QWidget> _watchedStack;
    const AppContext _context;
    std::unique_ptr<HomeState> _ownState;
    HomeState& _state;
    Lifetime _life;
};
