/*
 * Builds the ledger tab and keeps one card widget per model row. The constructor wires the model's
 * row signals to the card methods, which edit _cards in the model's order; adding, removing and
 * moving then share _afterListChange for tab order, title, shade and geometry. Theme and language
 * changes come through refresh, network changes through _refreshTitle. Card index and model row
 * must agree, since a card is read again with _model->at(row). The scroll offset is a static
 * shared between pages: the scroll bar writes it and _layoutCards restores it, so a new tab opens
 * where the last one stood.
 */
#include "app/page/home/tab_home_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_list_scroller.h"
#include "app/core/init/app_start.h"
#include "app/core/init/privacy_gate.h"
#include "app/core/room/chat_room.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/core/provider/main_tab_item.h"
#include "app/core/theme/app_text_style.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/home_ledger_model.h"
#include "app/page/home/home_ledger_text.h"
#include "app/page/home/home_popup_menu.h"
#include "app/page/home/home_rooms.h"
#include "app/page/home/home_state.h"
#include "app/page/home/tab_home_statistics_bar.h"
#include "app/page/widgets/network_status_views.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/toast/toast_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Takes its arguments by value: the coroutine can still be suspended in toNamed when the caller's
// variables are gone, and references would dangle.
QCoro::Task<void> tabHomeOpenRoute(QString name, RouteParameters parameters) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        Log::w(QStringLiteral("home: no route table for %1").arg(name));
        co_return;
    }
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    co_await routes->toNamed(std::move(name), std::move(options));
}

void tabHomeOpen(const QString& name, RouteParameters parameters = {}) {
    startGuarded(tabHomeOpenRoute(name, std::move(parameters)), name);
}

}  // namespace

// One value for the whole process, handed out by reference so that the listener can write it. It
// outlives the page, which is how the next one finds it.
double& TabHomePage::lastScrollOffset() {
    static double offset = 0;
    return offset;
}

// Runs for changes made in code too, not just the user's scrolling: when setRange cuts the value,
// the smaller offset is recorded here.
void TabHomePage::scrollControllerListener(int offset) {
    lastScrollOffset() = offset;
}

namespace {

// The chat controller's hold on the home list: it picks the next ledger with unread messages, the
// page scrolls to its card while it lives.
class HomeListScroller : public FamilyListScroller {
public:
    // The chat controller shares ownership of this object and can keep it after the page is
    // destroyed. The QPointer is null by then, and a scroll request does nothing.
    explicit HomeListScroller(TabHomePage* page) : _page(page) {}
    void scrollToIndex(int index) override {
        if (_page != nullptr) {
            _page->scrollToLedgerAt(index);
        }
    }

private:
    QPointer<TabHomePage> _page;
};

}  // namespace

TabHomePage::TabHomePage(HomeState& state, const AppContext& context, PrivacyGate* privacyGate, QWidget* parent)
    : QWidget(parent), _state(state), _tabs(context.tabs) {
    setObjectName(QStringLiteral("tabHomePage"));
    setAttribute(Qt::WA_StyledBackground);
    // The lock goes up before anything of the list is painted.
    _applyPrivacyLock(privacyGate);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // _refreshTitle picks the page by index, so the order of adding matters: 0 is the title, 1 the
    // connecting row.
    _title = new QStackedWidget;
    // The title on one line, cut at its end with an ellipsis where its place is too narrow (the left
    // column of the two panes): centred and uncut, a long title lost both its ends. Its size hint
    // stays the whole title's, so the bar gives it back its room when there is some.
    _titleLabel = new ElidedLabel;
    _titleLabel->setObjectName(QStringLiteral("homeTitle"));
    _titleLabel->setAlignment(Qt::AlignCenter);
    _title->addWidget(_titleLabel);
    auto* connecting = new QWidget;
    auto* connectingRow = new QHBoxLayout(connecting);
    connectingRow->setContentsMargins(0, 0, 0, 0);
    connectingRow->setSpacing(0);
    connectingRow->addStretch();
    for (QWidget* piece : buildConnectingStatusWidgets(getAppThemeExt(this))) {
        connectingRow->addWidget(piece);
    }
    connectingRow->addStretch();
    _title->addWidget(connecting);

    auto* menuFace = new QWidget;
    auto* menuRow = new QHBoxLayout(menuFace);
    menuRow->setContentsMargins(8, 8, 16, 8);
    menuRow->setSpacing(4);
    _menuIcon = new QLabel;
    _menuText = new QLabel;
    menuRow->addWidget(_menuIcon);
    menuRow->addWidget(_menuText);
    // Tab reaches the button, and Enter or Space opens the menu as a click does.
    _menuButton = new TapArea(menuFace, {.onTap = [this] { openMenu(); }, .feedback = false});
    _menuButton->setObjectName(QStringLiteral("homeMenuButton"));
    // The keyboard's ring is a pill round the icon (and the title beside it).
    FocusRing::setShape(_menuButton, -1, QMargins(2, 2, 10, 2));

    AppBarNormal::Options bar;
    bar.showLeading = false;
    bar.titleSpacing = 0;
    bar.title = _title;
    bar.actions = {_menuButton};
    _appBar = new AppBarNormal(QString(), bar);
    column->addWidget(_appBar);

    _networkBar = buildNetworkStatusBar(AppGlobalVarsBase::networkStatus());
    column->addWidget(_networkBar);
    _statisticsBar = new TabHomeStatisticsBar;
    column->addWidget(_statisticsBar);

    // Index 0 is the list and 1 the empty prompt; _refreshChrome and showsEmptyView rely on this
    // order.
    _body = new QStackedWidget;
    _list = new QScrollArea;
    _list->setObjectName(QStringLiteral("homeLedgerList"));
    _list->setFrameShape(QFrame::NoFrame);
    // _layoutCards sizes the content itself. A resizable scroll area would set its own size on it
    // and work against that.
    _list->setWidgetResizable(false);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _listContent = new QWidget;
    _list->setWidget(_listContent);
    // The page, its list and the list's content in the page colour of the theme in force.
    for (QWidget* surface : std::initializer_list<QWidget*>{this, _list, _listContent}) {
        WidgetStyle::setBackground(surface, PaletteColor::c_bg_white);
    }
    // The viewport can change size while the page does not, for example when a bar above the list
    // appears or the scroll bar takes some width. eventFilter lays the cards out again then.
    _list->viewport()->installEventFilter(this);
    _body->addWidget(_list);
    _empty = EmptyView::empty(true, S::current()->homeEmpty());
    auto* emptyPage = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addWidget(_empty);
    emptyColumn->addStretch();
    _body->addWidget(emptyPage);
    column->addWidget(_body, 1);

    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &TabHomePage::scrollControllerListener);

    state.setHomeList(_list);
    if (ChatController* chat = context.chat) {
        chat->setFamilyListScroller(std::make_shared<HomeListScroller>(this));
    }
    // The model follows the state's ledgers; the cards follow its rows.
    _model = new HomeLedgerModel(state, this);
    connect(_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { _insertCards(first, last); });
    connect(_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { _removeCards(first, last); });
    // Qt gives the destination as a row number from before the move; _moveCards converts it.
    connect(_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int before) {
                _moveCards(first, last, before);
            });
    connect(_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                _readCards(from.row(), to.row(), roles);
            });
    // The options of the totals, or the chat state as a whole.
    connect(&state, &HomeState::changed, this, [this] {
        _refreshChrome();
        _markActive();
    });
    connect(&state, &HomeState::activeLedgerChanged, this, [this](qint64) { _markActive(); });
    // A ledger opened beside the list from another screen comes with the tab status's notice.
    if (_tabs != nullptr) {
        connect(_tabs, &AppMainTabStatus::changed, this, [this] { _markActive(); });
    }
    observeReactive(this, {&AppGlobalVarsBase::networkStatus()}, [this] { _refreshTitle(); });
    AppTheme::listen(this, [this] { refresh(); });
    // The root rebuilds after a language switch has selected every message set.
    if (AppStart* start = AppStart::current(); start != nullptr && start->root() != nullptr) {
        connect(start->root(), &MyApp::rebuilt, this, [this] { refresh(); });
    }

    // Rows the model already holds were announced before the connections above existed, so their
    // cards are made by hand. With no rows the call is (0, -1): no card is made, but
    // _afterListChange still sets the title, the menu and the empty prompt.
    _insertCards(0, _model->rowCount() - 1);
    // The zero timer fires once control is back in the event loop, after this constructor has
    // returned, so entering the last room does not start from a half-built page.
    QTimer::singleShot(0, this, _life.bind([this] { _afterFirstFrame(); }));
}

TabHomePage::~TabHomePage() {
    // The state is a reference and must outlive the page. The pointer is withdrawn here, while the
    // list still exists; the QWidget destructor deletes the list afterwards.
    _state.setHomeList(nullptr);
}

void TabHomePage::scrollToLedgerAt(int index) {
    if (index < 0 || index >= _cards.size()) {
        return;
    }
    // Uses the position _layoutCards gave the card. The scroll bar clamps it: with ten cards of 80
    // in a viewport of 500 the maximum is 300, so index 9 at y = 720 stops at 300 and the card is
    // not at the top.
    _list->verticalScrollBar()->setValue(_cards.at(index)->y());
}

// Locks when the stored setting is on, the user did not sign in during this run, and a gate was
// handed in. The key ends in the user id, so the setting belongs to one account. _privacyLocked
// becomes true after lock() was called, not merely because the setting is on.
void TabHomePage::_applyPrivacyLock(PrivacyGate* gate) {
    const qint64 userId = _state.userId();
    const QVariant wanted = SharedPreferenceUtils::get(SharedPreferenceUtils::kKeyAuthenticatePrefix + QString::number(userId));
    if (!wanted.toBool()) {
        return;
    }
    // A convenience lock of this device, not an access control.
    Log::d(QStringLiteral("home: privacy screen enabled"));
    if (_state.signedInThisRun()) {
        return;
    }
    if (gate == nullptr) {
        Log::w(QStringLiteral("home: no privacy gate to lock"));
        return;
    }
    gate->lock();
    _privacyLocked = true;
}

void TabHomePage::_afterFirstFrame() {
    const ChargeGlobalOption option = _state.chargeOption();
    // The option is a negative one: the last room is entered unless the option forbids it.
    if (!ChargeGlobalOptionExtension::isNoAutoEnterLastFamily(option)) {
        if (AppStart* start = AppStart::current()) {
            start->tryGotoLastRoom();
        }
    }
}

void TabHomePage::refresh() {
    // Must come first, so that rows and cards match again before the cards are read. A new theme
    // or language need not change a row, hence the full read that follows.
    _model->sync();
    _readCards(0, int(_cards.size()) - 1);
    _afterListChange();
}

void TabHomePage::_insertCards(int first, int last) {
    // Going upwards keeps each index valid: rows 2 to 3 put into [A, B, C] give [A, B, X, C], then
    // [A, B, X, Y, C].
    for (int row = first; row <= last; ++row) {
        auto* card = new HomeLedgerCard(_model->at(row), _listContent);
        connect(card, &HomeLedgerCard::tapped, this, [this](qint64 id) { onChatRoomTapped(id); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        _cards.insert(row, card);
    }
    _afterListChange();
}

void TabHomePage::_removeCards(int first, int last) {
    // Goes from the end so that the lower indexes still hold. Removing 1 to 2 from [A, B, C, D]
    // takes C, then B; going upwards would take B, then D.
    for (int row = last; row >= first; --row) {
        delete _cards.takeAt(row);
    }
    _afterListChange();
}

void TabHomePage::_moveCards(int first, int last, int before) {
    QList<HomeLedgerCard*> moved = _cards.mid(first, last - first + 1);
    _cards.remove(first, moved.size());
    // The moved cards are already out of the list, so a destination below them shifts up by their
    // number. Moving 0 to 1 before 4 in [A, B, C, D] gives 4 - 2 = 2 and [C, D, A, B]. Moving 3
    // before 1 needs no shift and gives [A, D, B, C].
    const int at = before > last ? before - int(moved.size()) : before;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        _cards.insert(at + i, moved.at(i));
    }
    _afterListChange();
}

void TabHomePage::_readCards(int first, int last, const QList<int>& roles) {
    for (int row = first; row <= last && row < _cards.size(); ++row) {
        _cards[row]->setLedger(_model->at(row));
    }
    // The totals across ledgers take the ledgers' new figures (a message or a counter leaves them).
    if (roles.isEmpty() || roles.contains(HomeLedgerModel::FiguresRole)) {
        _statisticsBar->refresh(_state.chargeOption(), _model->ledgers());
    }
}

void TabHomePage::_afterListChange() {
    // Tab goes down the page as it is drawn: the menu button, the cards in the list's order, then
    // what follows the page (cards made after the bottom bar would otherwise come after it).
    QWidget* previous = _menuButton;
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        // The key follows the position, not the ledger's id, so it is numbered anew after cards
        // are added, removed or moved.
        _cards[i]->setProperty("familyKey", QStringLiteral("family-%1").arg(i));
        QWidget::setTabOrder(previous, _cards[i]);
        previous = _cards[i];
    }
    _refreshChrome();
    _markActive();
    _layoutCards();
}

void TabHomePage::_refreshChrome() {
    const bool hasLedgers = _model->rowCount() > 0;
    _refreshTitle();
    _refreshMenuButton(hasLedgers);
    _statisticsBar->refresh(_state.chargeOption(), _model->ledgers());
    _empty->textLabel()->setText(S::current()->homeEmpty());
    _body->setCurrentIndex(hasLedgers ? 0 : 1);
}

void TabHomePage::_markActive() {
    const bool tablet = _tabletLayout();
    // With RoomHomeState, 0 stands for no active ledger, so cards whose ids are not 0 all lose the
    // mark.
    const qint64 active = _state.activeFamilyId();
    for (HomeLedgerCard* card : _cards) {
        // Each repaints itself only when its shade changes.
        card->setTabletLayout(tablet);
        card->setActive(card->ledger() != nullptr && card->ledger()->familyId() == active);
    }
}

void TabHomePage::_refreshTitle() {
    const bool connecting = AppGlobalVarsBase::networkStatus().value() == NetworkStatus::connecting;
    _title->setCurrentIndex(connecting ? 1 : 0);
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    const QString appTitle = vars != nullptr ? vars->appTitle() : LocaleMessages::get(LocaleKey::appTitle());
    // Set while "connecting" shows as well, so titleText() stays current and the right count is
    // there when the title page returns.
    _titleLabel->setFullText(HomeLedgerText::appBarTitle(appTitle, _model->rowCount()));
    const AppThemeExtension& ext = getAppThemeExt(this);
    // The label was made by buildConnectingStatusWidgets and is not kept in a field, so it is
    // found by its object name. If the name does not match, its text and style are left as they
    // were.
    if (auto* connecting = _title->findChild<ElidedLabel*>(QStringLiteral("networkConnecting"))) {
        connecting->setText(S::current()->networkConnecting());
        ext.f_17_grey99().applyTo(connecting);
    }
    ext.f_17_black11().applyTo(_titleLabel);
}

void TabHomePage::_refreshMenuButton(bool hasLedgers) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    // With no ledgers the button is an orange icon with the add text beside it; otherwise it is
    // the icon alone in the dark colour.
    const QColor tint = hasLedgers ? ext.black11 : ext.orange;
    _menuIcon->setPixmap(mainTabPicture(QStringLiteral("assets/images/add.png"), QSize(24, 24), devicePixelRatioF(), &tint));
    _menuText->setVisible(!hasLedgers);
    _menuText->setText(S::current()->addFamily());
    ext.f_b_15_orange().applyTo(_menuText);
}

QString TabHomePage::titleText() const {
    return _titleLabel->fullText();
}

bool TabHomePage::showsEmptyView() const {
    return _body->currentIndex() == 1;
}

qint64 TabHomePage::activeFamilyId() const {
    return _state.activeFamilyId();
}

bool TabHomePage::_tabletLayout() const {
    // Asks about the top-level window. Until the page is placed in one, window() is the page
    // itself, so the answer can change later; _markActive and _layoutCards ask again instead of
    // storing it.
    return DeviceInfoUtil::instance().isTabletUIMode(window());
}

// Stacks the cards from the top at the viewport's full width: with a height of 80 they start at 0,
// 80 and 160, and y ends as the content's height.
void TabHomePage::_layoutCards() {
    const int width = _list->viewport()->width();
    const int cardHeight = HomeLedgerCard::heightForListWidth(width);
    // The window's shape decides the layout, and with it the cards' shade.
    const bool tablet = _tabletLayout();
    int y = 0;
    for (HomeLedgerCard* card : _cards) {
        card->setTabletLayout(tablet);
        card->setGeometry(0, y, width, cardHeight);
        y += cardHeight;
    }
    _listContent->resize(width, y);
    // The range now, not when the scroll area hears of the new size, so the remembered offset holds.
    _list->verticalScrollBar()->setRange(0, std::max(0, y - _list->viewport()->height()));
    // A bar standing beyond a smaller maximum has just been moved back by setRange, and the
    // listener recorded that. In a new tab the bar stands at 0 and is moved to the remembered
    // offset here. While the maximum is still 0 the bar cannot move and sends no signal, so the
    // offset survives for a later layout.
    const int offset = int(lastScrollOffset());
    if (_list->verticalScrollBar()->value() != offset) {
        _list->verticalScrollBar()->setValue(offset);
    }
}

void TabHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutCards();
}

bool TabHomePage::eventFilter(QObject* watched, QEvent* event) {
    if (_list != nullptr && watched == _list->viewport() && event->type() == QEvent::Resize) {
        // Qt sends the resize event after the geometry is set, so the width read in _layoutCards
        // is the new one. The event is not consumed and still reaches the viewport.
        _layoutCards();
    }
    return QWidget::eventFilter(watched, event);
}

void TabHomePage::openMenu() {
    // Made anew at each opening, so the menu gets its items as they are at that moment.
    auto* menu = new HomePopupMenu(HomeLedgerText::menuItems(), this);
    connect(menu, &HomePopupMenu::picked, this, [this](OperationEnum operation) { onPopMenuClick(operation); });
    menu->popup(_menuButton);
}

void TabHomePage::onPopMenuClick(OperationEnum operation) {
    Log::d(QStringLiteral("onTap: ") + enumName(operation));
    HomeState& state = _state;
    switch (operation) {
        case OperationEnum::add: {
            const auto max = state.maxAccountSize();
            // The other branch dereferences max, so this relies on canCreateLedger returning true
            // when there is no limit.
            if (HomeLedgerText::canCreateLedger(max, state.createFamilyCount())) {
                tabHomeOpen(QStringLiteral("/ledger/add_ledger"));
            } else {
                ToastUtils::toast(HomeLedgerText::ledgerLimitText(*max));
            }
            break;
        }
        case OperationEnum::sort:
            tabHomeOpen(QStringLiteral("/ledger/ledger_sort"));
            break;
        case OperationEnum::join:
            tabHomeOpen(QStringLiteral("/family/add_join"));
            break;
        case OperationEnum::locked:
            ToastUtils::toast(S::current()->homeUnderConstruction());
            break;
        default:
            break;
    }
}

void TabHomePage::onChatRoomTapped(qint64 familyId) {
    // The page stores no selection of its own: the callback passes the chosen ledger to the state,
    // and _markActive reads the active one from there.
    openLedgerRoom(familyId, this, false, _tabs, [this](qint64 id) { _state.chooseLedger(id); });
}
