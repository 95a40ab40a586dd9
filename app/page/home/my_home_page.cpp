#include "app/page/home/my_home_page.h"

#include "common/utils/logger/logged_failure.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/init/app_start.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/signed_out_guard.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/home/bottom_navigation_bar_main.h"
#include "app/page/home/home_chat_reports.h"
#include "app/page/home/home_family_reports.h"
#include "app/page/home/home_ledger_card.h"
#include "app/core/init/my_app.h"
#include "app/core/init/privacy_gate.h"
#include "app/core/room/chat_room.h"
#include "app/page/home/room_home_state.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/mine/tab_mine_page.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/click_utils.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/push/push_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/start/scaffold_key.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"

#include <QApplication>
#include "common/utils/theme/app_theme.h"
#include "common/ui/widget_style/widget_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

HomeRightPane::HomeRightPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeRightPane"));
}

void HomeRightPane::setContent(QWidget* content) {
    if (_content == content) {
        return;
    }
    delete _content;
    _content = content;
    if (content != nullptr) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
    update();
}

void HomeRightPane::setBrandSide(double side) {
    _brandSide = side;
    const int pixels = qRound(side);
    _brand = pixels > 0 ? AssetsLib::picture(QStringLiteral("assets/images/splash.svg"), QSize(pixels, pixels), devicePixelRatioF())
                        : QPixmap();
    update();
}

QRectF HomeRightPane::brandRect() const {
    if (_content != nullptr || _brandSide <= 0) {
        return {};
    }
    return {(width() - _brandSide) / 2, (height() - _brandSide) / 2, _brandSide, _brandSide};
}

void HomeRightPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_content != nullptr) {
        _content->setGeometry(rect());
    }
}

void HomeRightPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_grayF2));
    const QRectF box = brandRect();
    if (box.isEmpty() || _brand.isNull()) {
        return;
    }
    // Scaled to fit entirely, centred in its square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF logical = QSizeF(_brand.size()) / _brand.devicePixelRatio();
    const QSizeF fitted = logical.scaled(box.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), _brand,
                       QRectF(QPointF(0, 0), _brand.size()));
}

namespace {

// The state of the home screen over the controllers it was handed; without a family controller no
// ledger is listed.
std::unique_ptr<HomeState> myHomeState(const AppContext& context) {
    if (context.families == nullptr) {
        return std::make_unique<EmptyHomeState>();
    }
    return std::make_unique<RoomHomeState>(*context.families, context.chat, context.user);
}

}  // namespace

MyHomePage::MyHomePage(const AppContext& context, QWidget* parent)
    : MyHomePage(context, myHomeState(context), nullptr, parent) {}

MyHomePage::MyHomePage(const AppContext& context, HomeState& state, QWidget* parent)
    : MyHomePage(context, nullptr, &state, parent) {}

MyHomePage::MyHomePage(const AppContext& context, std::unique_ptr<HomeState> own, HomeState* state, QWidget* parent)
    : QWidget(parent), _context(context), _ownState(std::move(own)), _state(state != nullptr ? *state : *_ownState) {
    setObjectName(QStringLiteral("myHomePage"));
    setFocusPolicy(Qt::StrongFocus);
    if (AppStart* start = AppStart::current()) {
        _scaffoldKey = start->makeMainScaffoldKey();
    }
    _status = context.tabs;
    if (_status == nullptr) {
        _ownStatus = std::make_unique<AppMainTabStatus>(0);
        _status = _ownStatus.get();
    }
    if (AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
        vars->changeAppLifeStage(AppLifeStage::homeShowed);
    }
    // Signed out, the notice and the move to the sign-in page come once per screen.
    const bool signedIn = SignedOutGuard::signedIn(this);
    if (signedIn && SharedPreferenceUtils::isAgreePrivacy()) {
        startGuarded(PushUtil::enablePush(), QStringLiteral("enablePush"));
    }
    // What the ledgers' controller did on its own (failures, a ledger gone, invitations waiting),
    // whatever screen is above this one.
    if (FamilyController* families = context.families) {
        followFamilyReports(*families, context.chat, this);
    }
    // Pushed events the chat could not take.
    if (ChatController* chat = context.chat) {
        followChatReports(*chat, this);
    }
    if (signedIn) {
        _buildTabs();
    } else {
        _buildSignedOut();
    }
}

// The application's life cycle is told by the main window's watcher that start-up makes, the one
// source of those states: a second one here would undo a minimised window's "paused" with the focus
// change that comes with it.
MyHomePage::~MyHomePage() {
    // The tabs read the home state to their end: they go before it.
    delete _scaffold;
}

void MyHomePage::_buildSignedOut() {
    _signedOut = new QLabel(SignedOutGuard::notice(), this);
    _signedOut->setObjectName(QStringLiteral("homeSignedOut"));
    _signedOut->setAlignment(Qt::AlignCenter);
    _signedOut->setWordWrap(true);
    WidgetStyle::setTextStyle(_signedOut, TextStyleName::f_17_black80);
}

void MyHomePage::_buildTabs() {
    _scaffold = new QWidget(this);
    _scaffold->setObjectName(QStringLiteral("mainScaffold"));
    if (_scaffoldKey != nullptr) {
        _scaffoldKey->attach(_scaffold);
    }
    auto* column = new QVBoxLayout(_scaffold);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _stack = new QStackedWidget;
    PrivacyGate* gate = nullptr;
    if (AppStart* start = AppStart::current(); start != nullptr && start->root() != nullptr) {
        gate = start->root()->privacyGate();
    }
    _tabHome = new TabHomePage(_state, _context, gate);
    _stack->addWidget(_tabHome);
    _tabMine = new TabMinePage(_context);
    _stack->addWidget(_tabMine);
    column->addWidget(_stack, 1);
    _right = new HomeRightPane(this);

    connect(_status, &AppMainTabStatus::changed, this, [this] { _rebuildScaffold(); });
    AppTheme::listen(this, [this] { _rebuildScaffold(); });
    connect(&_state, &HomeState::changed, this, [this] { _refreshRightPane(); });
    connect(&_state, &HomeState::activeLedgerChanged, this, [this](qint64) { _refreshRightPane(); });
    if (AppStart* start = AppStart::current(); start != nullptr && start->root() != nullptr) {
        connect(start->root(), &MyApp::rebuilt, this, [this] { _rebuildScaffold(); });
    }
    _rebuildScaffold();
}

void MyHomePage::_rebuildScaffold() {
    if (_scaffold == nullptr) {
        return;
    }
    _stack->setCurrentIndex(std::clamp(_status->tabIndex(), 0, 1));
    const AppThemeExtension& ext = getAppThemeExt(this);
    HomeState& state = _state;
    // Made once: this runs inside the bar's own tap handler when a tap switches tabs.
    if (_bar == nullptr) {
        _bar = new BottomNavigationBarMain(*_status, _status->profileRedDot(), state.hasNewMessage(), ext.green,
                                           ext.gray5A);
        _scaffold->layout()->addWidget(_bar);
    } else {
        _bar->refresh(ext.green, ext.gray5A);
    }
    int unread = 0;
    for (const auto& room : state.ledgers()) {
        unread += room->hasNewMessage() ? 1 : 0;
    }
    BottomNavigationBarMain::updateBadge(unread);
    _relayout();
}

void MyHomePage::_refreshRightPane() {
    if (_right == nullptr) {
        return;
    }
    const HomeState& state = _state;
    const qint64 active = state.activeFamilyId();
    // A ledger the list no longer holds (left, deleted, taken from the user) is not shown, even while
    // it is still marked as the open one.
    const bool listed = active > 0 && state.lists(active);
    const qint64 wanted = _layout.twoPanes && _status->tabKind() == MainTabKind::home && listed ? active : 0;
    if (wanted == _paneFamilyId && (wanted == 0) == (_right->content() == nullptr)) {
        return;
    }
    _paneFamilyId = wanted;
    if (wanted == 0) {
        // The room of a ledger that went is closed, not only hidden: no ledger stays open.
        if (auto* shown = dynamic_cast<ChatRoomPage*>(_right->content()); shown != nullptr && active > 0 && !listed) {
            shown->closeFamily();
        }
        _right->setContent(nullptr);
        return;
    }
    // The room shown beside the list follows the chosen ledger with its own input bar.
    if (auto* shown = dynamic_cast<ChatRoomPage*>(_right->content()); shown != nullptr) {
        shown->openFamily(wanted);
        return;
    }
    const bool keepInput = std::exchange(_paneKeepsInputOf, 0) == wanted;
    _right->setContent(new ChatRoomPage(_context, wanted, QStringLiteral("group"), nullptr, keepInput));
}

void MyHomePage::_relayout() {
    if (AppTheme* theme = AppTheme::instance()) {
        Q_UNUSED(theme);
    }
    _layout = HomeLayout::choose(QSizeF(size()), DeviceInfoUtil::isTabletDevice());
    if (_signedOut != nullptr) {
        _signedOut->setGeometry(rect());
        return;
    }
    if (_scaffold == nullptr) {
        return;
    }
    _watchStack();
    if (_layout.twoPanes) {
        const int left = qRound(_layout.leftWidth);
        _scaffold->setGeometry(0, 0, left, height());
        _right->setGeometry(left, 0, width() - left, height());
        _right->setBrandSide(_layout.brandSide);
        _right->show();
    } else {
        _scaffold->setGeometry(rect());
        _right->hide();
    }
    _refreshRightPane();
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _relayout();
    _laidOut = _scaffold != nullptr;
}

bool MyHomePage::onWillPop() {
    const bool drawerOpen = false;
    if (!ClickUtils::exitBy2Click(drawerOpen)) {
        return false;
    }
    startGuarded(loggedFailure(StorageUtil::flushAll(), QStringLiteral("flushAll")), QStringLiteral("flushAll"));
    return true;
}

void MyHomePage::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) && _layout.twoPanes) {
        // The ledger beside the list closes what it has open (its charge panel) before home asks
        // about quitting, wherever the focus is.
        auto* room = dynamic_cast<ChatRoomPage*>(_right->content());
        if (room != nullptr && room->isVisible() && room->closeInnermost(event->isAutoRepeat())) {
            event->accept();
            return;
        }
        // With the keys in the room beside the list, Escape backs out of it to its ledger's row, as
        // from the room's own page; from the list it asks about quitting.
        QWidget* focused = QApplication::focusWidget();
        if (room != nullptr && room->isVisible() && focused != nullptr && room->isAncestorOf(focused)) {
            if (QWidget* row = _ledgerRow(room->familyId())) {
                KeyPlace::giveKeysTo(row);
                event->accept();
                return;
            }
        }
        if (onWillPop()) {
            window()->close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

