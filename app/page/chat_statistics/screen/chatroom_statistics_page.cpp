/*
 * Shows a ledger's statistics as tabs for the charges, the charts and, outside a sheet, the
 * shares, under a common header. The constructor settles the tabs and the room, creates the
 * controller with its range and filter, builds the widgets and then starts the first load. From
 * there the controller's changes drive the view: they choose the visible page, refill the charts
 * and rewrite the title. The position of a tab is the same in _tabs, in the tab bar and in _pages,
 * and several methods depend on that. For an unknown ledger the controller and widgets stay null.
 */
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/aa_share/chat_room_statistics_aa_share.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/statistics_collapsing_box.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "common/ui/views/elided_label.h"
#include "app/page/chat_statistics/screen/statistics_page_frame.h"
#include "app/page/chat_statistics/screen/statistics_tab_bar.h"
#include "app/page/widgets/custom_popup_menu.h"
#include "app/page/widgets/network_status_views.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QTimer>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The least height of the tabs' pages: room for a scroll bar of their own.
constexpr int kLeastPagesHeight = 120;

// Takes the ledger and the kind of range from the route. The other fields keep their defaults, so
// a page opened by route has no filter of its own from here.
ChatroomStatisticsPage::Args pageRouteArgs() {
    ChatroomStatisticsPage::Args args;
    args.familyId = routeIntParam(QStringLiteral("familyId"));
    args.dateRangeType = routeEnumParam<StatisticsRangeType>(QStringLiteral("dateRangeType"));
    return args;
}

// The menu's icons: a forward arrow and a clock turning back, from the icon font.
constexpr char32_t kForwardGlyph = 0xe5c8;
constexpr char32_t kHistoryGlyph = 0xe889;

QIcon pageGlyph(const char* name, const QColor& colour) {
    return QIcon(MaterialIcons::pixmap(QString::fromLatin1(name), 24, colour, 2));
}

}  // namespace

ChatroomStatisticsPage::ChatroomStatisticsPage(FamilyController* families, ChatController* chat, QWidget* parent)
    : ChatroomStatisticsPage(families, chat, pageRouteArgs(), parent) {}

ChatroomStatisticsPage::ChatroomStatisticsPage(FamilyController* families, ChatController* chat, Args args,
                                               QWidget* parent)
    : QWidget(parent), _families(families), _chat(chat), _args(std::move(args)) {
    setFocusPolicy(Qt::StrongFocus);
    // _build() must add the pages in this same order, since _tabIndex is used for both. The shares
    // come last, so leaving them out of the sheet does not move the other two.
    _tabs = _args.isDialog ? QList<StatisticsTabBars>{StatisticsTabBars::items, StatisticsTabBars::charts}
                           : QList<StatisticsTabBars>{StatisticsTabBars::items, StatisticsTabBars::charts,
                                                      StatisticsTabBars::aaShare};
    _familyId = _args.familyId.value_or(0);
    _room = families != nullptr ? listedOnly(families->roomDirectory().find(_familyId)) : nullptr;
    // The tab used last is remembered by the room, and a sheet ignores it. A saved index that does
    // not fit falls back to the first tab: with three tabs, 0 to 2 are taken as they are and 3 or
    // -1 becomes 0.
    if (!_args.isDialog && _room) {
        const int saved = _room->statisticsTabIndex();
        _tabIndex = saved >= 0 && saved < _tabs.size() ? saved : 0;
    }
    if (!_room) {
        // The controller needs the ledger's room: an unknown ledger shows nothing to count.
        fillUnknownLedgerView(this, S::of(this)->routeStatistics());
        return;
    }
    ChargeOverviewController::Options options;
    // Passed as a function, so the controller gets the tab of the moment at which it asks and not
    // the one the page was opened with.
    options.tabIndex = [this] { return _tabIndex; };
    QPointer<ChatroomStatisticsPage> self(this);
    _controller = std::make_unique<ChargeOverviewController>(
        _families, _chat, _familyId, _room,
        [self](const std::function<void()>& fn) {
            // The update runs first so that the title is made from the new values. The page is
            // checked after it, because it may be gone by then; the QPointer turns null in that
            // case.
            fn();
            if (self) {
                self->_updateTitle();
            }
        },
        options);
    // Has to come before _build(), which fills the charts and the title from the controller, and
    // before the load, which needs the range and filter.
    _controller->initParams(_args.currentDate, _args.dateRangeValue, _args.dateRangeType, _args.filter);
    tellFailedTotals(this, _controller.get());
    _build();
    // Started after _build(), so the connections made there are in place when the result arrives.
    startGuarded(_controller->loadRemote(), QStringLiteral("statistics open"));
}

// The request is taken by value because a coroutine can outlive its caller's variables. Its parts
// are moved into the page's arguments, which the sheet's builder then holds.
QCoro::Task<void> ChatroomStatisticsPage::showChargeListDialog(FamilyController* families, ChatController* chat,
                                                              StatisticsListSheetRequest request) {
    Args args;
    args.familyId = request.familyId;
    args.roomController = std::move(request.roomController);
    args.filter = std::move(request.filter);
    args.dateRangeType = request.rangeType;
    args.dateRangeValue = std::move(request.dateRange);
    args.currentDate = std::move(request.currentDate);
    // Turns the page into its sheet form: no shares tab, no menu but a close button, no drill-down
    // from the charts, and the chosen tab is neither read from the room nor saved to it.
    args.isDialog = true;
    BottomDialogOptions options;
    options.initialRateSize = 0.85;
    options.name = QStringLiteral("/chatroom/statistics");
    co_await showBottomDialog([families, chat, args = std::move(args)](const DialogContext& context) -> QWidget* {
        auto* page = new ChatroomStatisticsPage(families, chat, args, context.parent);
        // The list fills the sheet: as a centred dialog it takes the whole height it may have.
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        return page;
    }, std::move(options));
}

// The controller is told to close while the page's members still exist. It is null when the ledger
// was unknown.
ChatroomStatisticsPage::~ChatroomStatisticsPage() {
    if (_controller) {
        _controller->onClose();
    }
}

// Runs once, from the constructor, and needs _controller and _room. The column is filled from top
// to bottom: app bar, header, tab bar, pages and, where it applies, the time zone warning.
void ChatroomStatisticsPage::_build() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const auto texts = S::of(this);
    QVBoxLayout* column = statisticsPageColumn(this);

    // App bar: status icon, title; close in sheet mode, the menu otherwise.
    auto* titleRow = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(5);
    titleLayout->addStretch(1);
    titleLayout->addWidget(buildRefreshResultIcon(_controller->refreshResult, ext.black06));
    // One line, cut with an ellipsis where the bar has no more room.
    _title = new ElidedLabel(QString(), 1, titleRow);
    QFont titleFont = font();
    titleFont.setPixelSize(17);
    _title->setFont(titleFont);
    titleLayout->addWidget(_title);
    titleLayout->addSpacing(25);
    titleLayout->addStretch(1);
    AppBarNormal::Options bar;
    bar.title = titleRow;
    if (_args.isDialog) {
        auto* close = new QToolButton(this);
        close->setIcon(pageGlyph("close", ext.black06));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [] {
            // Without a route map the button does nothing.
            if (RouteMapBase* routes = RouteMapBase::instance()) {
                startGuarded(routes->back(), QStringLiteral("statistics close"));
            }
        });
        bar.leading = close;
    } else {
        _menuButton = buildCustomPopupMenu(_menu, menuItems(), [this](OperationEnum action) { onPopMenuClick(action); },
                                           this);
        _menuButton->setObjectName(QStringLiteral("statisticsMenu"));
        bar.actions = {_menuButton};
    }
    column->addWidget(new AppBarNormal(QString(), bar, this));

    _header = new StatisticsHeader(_controller.get(), {}, this);
    _headerBox = new StatisticsCollapsingBox(_header, this);
    column->addWidget(_headerBox);

    _tabBar = new StatisticsTabBar(this);
    // Added in the order of _tabs, so an index from the tab bar can be used on _tabs and _pages
    // unchanged.
    for (const StatisticsTabBars tab : _tabs) {
        _tabBar->addTab(tab == StatisticsTabBars::items    ? texts->chargeList()
                        : tab == StatisticsTabBars::charts ? texts->chargeChart()
                                                           : texts->aaShare());
    }
    column->addWidget(_tabBar);

    _pages = new QStackedWidget(this);
    _list = new ChatRoomStatisticsList(_controller.get(), {_args.isDialog, true, {}}, _pages);
    _pages->addWidget(_list);
    ChargeOverviewController* overview = _controller.get();
    ChatRoomStatisticsCharts::Args chartsArgs{_room, [overview] { return overview->rangeType(); }, {}, true};
    if (!_args.isDialog) {
        // The list sheet's own charts open nothing.
        chartsArgs.drillDown = [overview](const StatisticsFilterData& filter, const ChartsDayRange& range) {
            startGuarded(overview->onStatisticsFilterDialog(filter, range.currentDate, range.rangeType, range.rangeValue),
                         QStringLiteral("statistics chart drill-down"));
        };
    }
    auto* chartsTab = new ChatRoomStatisticsCharts(std::move(chartsArgs), _pages);
    connect(&_controller->charts, &RxBase::changed, chartsTab, [chartsTab, overview] { chartsTab->setCharts(overview->charts()); });
    // Given once by hand, because the signal tells of later changes and not of the value already
    // there. The shares tab below is treated the same way.
    chartsTab->setCharts(_controller->charts());
    _pages->addWidget(chartsTab);
    // Added after the list and the charts, to match its place as the last entry of _tabs.
    if (!_args.isDialog) {
        auto payFirst = std::make_shared<std::optional<bool>>(_controller->showPayFirstModeContent());
        ChargeOverviewController* controller = _controller.get();
        _aaShare = new ChatRoomStatisticsAAShare(
            _room,
            {[controller](const StatisticsFilterData& filter) {
                 startGuarded(controller->onStatisticsFilterDialog(filter), QStringLiteral("statistics drill-down"));
             },
             [controller](const ChatMessageChargeItem& charge) {
                 startGuarded(controller->clickAddCharge(charge), QStringLiteral("statistics settle"));
             },
             payFirst},
            _pages);
        connect(&_controller->charts, &RxBase::changed, _aaShare, [this] { _aaShare->setCharts(_controller->charts()); });
        _aaShare->setCharts(_controller->charts());
        _pages->addWidget(_aaShare);
    }
    // Passes true to loadRemote(), unlike the loads on opening and on changing tabs.
    _failure = EmptyView::network([this] {
        startGuarded(_controller->loadRemote(true), QStringLiteral("statistics reload"));
    });
    _failure->setObjectName(QStringLiteral("statisticsFailure"));
    // Stands behind the tabs' pages, at index 3 on the page and 2 in the sheet, so no tab index
    // leads to it; _showPage() picks it by pointer.
    _pages->addWidget(_failure);
    // showsFailure() judges by the refresh result, the charts and the list, so the choice of page
    // is made again when the first two change and, below, on the controller's operations.
    for (RxBase* value : std::initializer_list<RxBase*>{&_controller->refreshResult, &_controller->charts}) {
        connect(value, &RxBase::changed, this, &ChatroomStatisticsPage::_showPage);
    }
    connect(_controller.get(), &ChargeOverviewController::operationStream, this, &ChatroomStatisticsPage::_showPage);
    // Every tab scrolls by itself: the pages take the pull view's height whatever their own, so the
    // view adds no scroll bar beside the tab's (only below the least height a tab can scroll in).
    _pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    _pages->setMinimumHeight(kLeastPagesHeight);
    _refresher = new PullToRefresh(this);
    _refresher->setContent(_pages);
    column->addWidget(_refresher, 1);
    // The header scrolls away before the pages scroll and comes back once they are at their top. The
    // charts tab makes its scroll area anew with each set of charts, so the watch follows them (a
    // filter installed again is not doubled).
    // At the top of a tab a drag or a wheel turn pulls the page down to reload, once the header is
    // back (the header's watch comes second, so it sees the wheel first).
    const auto watchPages = [this] {
        for (QAbstractScrollArea* area : _pages->findChildren<QAbstractScrollArea*>()) {
            _refresher->watch(area);
            _headerBox->watch(area);
        }
    };
    // Covers the scroll areas that exist now; the connection below covers those made later.
    watchPages();
    // Put off to the next turn of the event loop, so that the scroll areas made in answer to the
    // same change are there to be found. With the page as its context, the call is dropped if the
    // page is destroyed first.
    connect(&_controller->charts, &RxBase::changed, this, [this, watchPages] { QTimer::singleShot(0, this, watchPages); });

    // Decided once, while the page is built; a later change in the room's time zone does not add
    // or remove the warning.
    if (_room && _room->timeZoneDifferent()) {
        auto* warning = new QLabel(_room->timeZoneWaring(), this);
        warning->setWordWrap(true);
        warning->setContentsMargins(24, 0, 24, 12);
        WidgetStyle::setLook(warning, {.text = ext.blueStandard, .fontPixelSize = 12});
        column->addWidget(warning);
    }

    // Shows the remembered tab. It is set before the click is connected and starts no load, which
    // the constructor does itself.
    _tabBar->setCurrentIndex(_tabIndex);
    _showPage();
    // tabBarClicked comes from a press on the bar and not from setCurrentIndex(), so selectTab()
    // can move the bar without being called again. A press on the tab already shown is reported
    // too, and so loads again.
    connect(_tabBar, &QTabBar::tabBarClicked, this, &ChatroomStatisticsPage::selectTab);
    // Load-more only on the list tab.
    _list->attachPaging(_refresher, [this] { return _tabs.value(_tabIndex) == StatisticsTabBars::items; });
    for (RxBase* value : std::initializer_list<RxBase*>{&_controller->filter, &_controller->statistics}) {
        connect(value, &RxBase::changed, this, &ChatroomStatisticsPage::_updateTitle);
    }
    // The first title, since neither value has to change for the page to need one.
    _updateTitle();
}

void ChatroomStatisticsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // F5 reaches the page while nothing inside it holds the keyboard.
    if (focusWidget() == nullptr) {
        setFocus(Qt::OtherFocusReason);
    }
}

void ChatroomStatisticsPage::keyPressEvent(QKeyEvent* event) {
    // Without a refresher, as for an unknown ledger, or off the desktop, the key goes on to
    // QWidget. A repeated press is still accepted, so a held F5 does not travel on to the parent.
    if (event->key() == Qt::Key_F5 && _refresher != nullptr && PlatformUtil::isDesktop()) {
        event->accept();
        // As a pull does: the header shows the reload; a held key starts no second one.
        if (!event->isAutoRepeat()) {
            _refresher->callRefresh();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

int ChatroomStatisticsPage::currentTab() const {
    return _tabIndex;
}

QString ChatroomStatisticsPage::titleText() const {
    return _title != nullptr ? _title->text() : QString();
}

// A filter with a value gives the title its text, and without one the page shows the ledger's name
// and member count, such as "Home(3)". The sheet uses the filter's text whatever it is and may
// have an empty title. It writes to _title, so _build() must have created that first.
void ChatroomStatisticsPage::_updateTitle() {
    const auto& filter = _controller->filter();
    QString title;
    if (_args.isDialog || (filter && StatisticsFilterDataExtension::hasValue(*filter))) {
        // Checked again because a sheet gets here without a filter too.
        if (filter) {
            title = StatisticsFilterDataExtension::toText(
                *filter, _room.get(), _room ? std::optional<QList<ChatMember>>(_room->chatMembers()) : std::nullopt);
        }
    }
    // Also reached when the filter's text came out empty. With no active family, or one without
    // its detail, the name is empty and the count 0, which gives "(0)".
    if (title.isEmpty() && !_args.isDialog) {
        const FamilyController* families = _families;
        const auto active = families != nullptr ? families->activeFamily() : nullptr;
        const auto detail = active ? active->familyDetail() : std::nullopt;
        const QString name = detail ? detail->familyName() : QString();
        // The members in the ledger now, as the room counts them: not those who left.
        const qsizetype members = detail ? FamilyResponseDetailExtenstion::memberCount(*detail) : 0;
        title = QStringLiteral("%1(%2)").arg(name).arg(members);
    }
    _title->setText(title);
}

void ChatroomStatisticsPage::selectTab(int index) {
    // The bar reports a press beside the tabs as -1, which is dropped here. The check on the
    // controller covers an unknown ledger, where there is no tab bar to set.
    if (!_controller || index < 0 || index >= _tabs.size()) {
        return;
    }
    // Set before the load below, because the controller asks for the current tab through
    // options.tabIndex.
    _tabIndex = index;
    _tabBar->setCurrentIndex(index);
    _showPage();
    // Kept in the room for the next opening of the page, where the constructor reads it back.
    // Without a room controller the choice is not kept.
    if (!_args.isDialog && _controller->roomController) {
        _controller->roomController->room()->setStatisticsTabIndex(index);
    }
    startGuarded(_controller->loadRemote(), QStringLiteral("statistics tab"));
}

// True when the last refresh failed and the current tab has nothing to show. The list tab is
// judged by its rows, the charts and shares tabs both by the charts, so after one failed refresh a
// tab with data stays while an empty one gives way to the failure page.
bool ChatroomStatisticsPage::showsFailure() const {
    if (!_controller || _controller->refreshResult() != RefreshResult::failed) {
        return false;
    }
    // Rows or charts of the range, once loaded, stay in sight; the title's icon tells of the failure.
    if (_tabs.value(_tabIndex) == StatisticsTabBars::items) {
        return !_controller->chargeList || _controller->chargeList->empty();
    }
    return !_controller->charts();
}

void ChatroomStatisticsPage::_showPage() {
    if (_pages == nullptr) {
        return;
    }
    // Runs on tab changes and on the controller's signals alike, so a reload that succeeds brings
    // the tab's own page back without further steps.
    _pages->setCurrentWidget(showsFailure() ? _failure : _pages->widget(_tabIndex));
}

void ChatroomStatisticsPage::loadMore() {
    if (_list != nullptr) {
        _list->loadMore();
    }
}

// The order here is the order in the menu. A page offers the export and the deleted charges, a
// sheet the export alone.
QList<PopupMenuItemModel> ChatroomStatisticsPage::menuItems() const {
    const auto texts = S::of(this);
    QList<PopupMenuItemModel> items{{texts->exportCharges(), PopupMenuGlyph{kForwardGlyph}, OperationEnum::export_}};
    if (!_args.isDialog) {
        items.append({texts->deletedCharges(), PopupMenuGlyph{kHistoryGlyph}, OperationEnum::delete_});
    }
    return items;
}

// Derived from menuItems(), so the two cannot differ: export_ then delete_ for a page, export_ for
// a sheet.
QList<OperationEnum> ChatroomStatisticsPage::menuOperations() const {
    QList<OperationEnum> operations;
    for (const PopupMenuItemModel& item : menuItems()) {
        operations << item.operation;
    }
    return operations;
}

void ChatroomStatisticsPage::onPopMenuClick(OperationEnum action) {
    Log::d(QStringLiteral("onTap: ") + enumText(action));
    // Hidden before the checks, so the menu closes even when there is no route map or controller
    // to act on.
    _menu.hide();
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr || !_controller) {
        return;
    }
    ToNamedOptions options;
    // Goes along as a route parameter for both targets; the deleted items page reads its ledger
    // from the parameter of this name.
    options.parameters = {{QStringLiteral("familyId"), _familyId}};
    // delete_ stands for opening the list of deleted charges here. Nothing is deleted.
    if (action == OperationEnum::delete_) {
        startGuarded(routes->toNamed(QStringLiteral("/chatroom/deleted"), options), QStringLiteral("statistics deleted"));
    } else if (action == OperationEnum::export_) {
        // The export starts from exactly the range and filter shown here.
        const auto& filter = _controller->filter();
        // The range and filter travel as arguments beside the parameter. The "filter" key is there
        // even when no filter is set, and then holds an invalid QVariant, so the receiver has to
        // test the value and not the key.
        options.arguments = QVariantMap{
            {QStringLiteral("rangeType"), QVariant::fromValue(_controller->rangeType())},
            {QStringLiteral("dateRange"), _controller->dateRange()},
            {QStringLiteral("currentDate"), _controller->currentDate()},
            {QStringLiteral("filter"), filter ? QVariant::fromValue(*filter) : QVariant()},
        };
        startGuarded(routes->toNamed(QStringLiteral("/chatroom/export"), options), QStringLiteral("statistics export"));
    }
}
