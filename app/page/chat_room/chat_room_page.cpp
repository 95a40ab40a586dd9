/*
 * Shows one ledger's chat room and ties its parts together: title, totals bar, time zone strip,
 * message list and input bar. openFamily finds the room in the directory, gets its controller from
 * ChatController, hands the controller's messages to the timeline model behind the list, and has
 * an input bar made. What the room announces comes in through the connections of _followRoom,
 * which _unfollowRoom cuts before another room takes over. The list answers by callbacks:
 * scrolling goes to the scroll tracker, and taps and menus mostly end in onItemAction. The room is
 * often looked up again by familyId(), so that id must be right before _rebuild runs.
 */
#include "app/page/chat_room/chat_room_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/init/my_app.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_scroll_tracker.h"
#include "app/page/chat_room/chat_room_widgets.h"
#include "app/page/chat_room/chat_statistics_bar.h"
#include "app/page/chat_room/chat_timeline_model.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/page/chat_room/view/message_actions.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/widgets/network_status_views.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_params.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace {

// What the room tells of a send that failed: why the ledger does not take the user's messages, or the
// words of the failed call (the server's "[code]: message", or what the connection failure was
// classified as); nothing for the rest.
QString sendFailureText(const ChatSendFailure& failure) {
    // An empty text means that nothing is to be told; the sendFailed handler in _followRoom shows
    // no toast for it.
    switch (failure.reason()) {
    case ChatSendError::detailNotLoaded:
        return ChatRoom::refusalText(SendRefusal::detailNotLoaded);
    case ChatSendError::notMember:
        return ChatRoom::refusalText(SendRefusal::notMember);
    default:
        break;
    }
    return failure.call() ? ErrorReport::textOf(*failure.call()) : QString();
}

}  // namespace

ChatRoomPage::ChatRoomPage(const AppContext& services, QWidget* parent)
    : ChatRoomPage(services, std::nullopt, std::nullopt, parent) {}

ChatRoomPage::ChatRoomPage(const AppContext& services, std::optional<qint64> familyId, std::optional<QString> from,
                           QWidget* parent, bool keepInput)
    : QWidget(parent), _chat(services.chat), _families(services.families), _givenFamilyId(familyId),
      _givenFrom(std::move(from)), _keepInput(keepInput) {
    setObjectName(QStringLiteral("chatRoomPage"));
    // An id or origin handed in wins over the route's, which is read for the missing one alone.
    // Without either, the id is -1. Both must be settled before _build, which ends in _rebuild and
    // looks the room up by that id.
    if (!_givenFamilyId) {
        const QVariant id = getParam(QStringLiteral("familyId"), ValueKind::integer);
        _routeFamilyId = id.isValid() && !id.isNull() ? id.toLongLong() : -1;
    }
    if (!_givenFrom) {
        _routeFrom = getParam(QStringLiteral("from"), ValueKind::text).toString();
    }
    _build();

    if (_families != nullptr) {
        connect(_families, &FamilyController::familiesChanged, this, [this]() { _rebuild(); });
    }
    if (ChatController* chat = _chat) {
        connect(chat, &ChatController::updated, this, [this]() { _followActiveLedger(); });
        // The newest messages of the room shown here did not load.
        connect(chat, &ChatController::roomLoadFailed, this,
                [this](qint64 familyId, const Failure<ChatLoadError>& failure) {
                    if (_roomController && _roomController->familyId() == familyId) {
                        ErrorReport::show(failure);
                    }
                });
    }
    Rx<NetworkStatus>& network = AppGlobalVarsBase::networkStatus();
    connect(&network, &RxBase::changed, this, [this]() {
        // The title's busy sign has two causes, the connection and the room's loading. The loading
        // handler in _followRoom works out the same condition from the other side, so a change to
        // one has to be made in both.
        _titleBusy.set(AppGlobalVarsBase::networkStatus().value() == NetworkStatus::connecting ||
                       (_roomController && _roomController->loading.value()));
    });
    MyApp::onRebuild(this, [this]() { _rebuild(); });
    openFamily(std::nullopt, true);
}

ChatRoomPage::~ChatRoomPage() {
    Log::d(QStringLiteral("ChatRoomPage: dispose %1").arg(familyId()));
    _unfollowRoom();
    if (_inputBar) {
        _inputBar->dispose();
    }
}

qint64 ChatRoomPage::familyId() const {
    return _givenFamilyId.value_or(_routeFamilyId);
}

bool ChatRoomPage::isFromGroup() const {
    return _givenFrom.value_or(_routeFrom) == QLatin1String("group");
}

void ChatRoomPage::_build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new RoomTapArea([this]() { _setIdle(); });
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addStretch(1);
    titleRow->addWidget(buildNetworkStatusIcon(_titleBusy, getAppThemeExt(this).black11));
    titleRow->addSpacing(5);
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("chatRoomTitle"));
    _count = new QLabel;
    titleRow->addWidget(_title, 0);
    titleRow->addWidget(_count, 0);
    titleRow->addSpacing(25);
    titleRow->addStretch(1);

    AppBarNormal::Options bar;
    bar.title = title;
    // Shown in the phone layout only: see _followLayout.
    bar.showLeading = true;
    bar.onPressed = [this]() {
        // Closed before leaving, since closeFamily saves the state of the input bar into the room.
        closeFamily();
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            startGuarded(routes->back(), QStringLiteral("chatroom back"));
        } else if (auto* stack = qobject_cast<PageStack*>(parentWidget())) {
            // A stack without the application's routes (a window of its own) goes back itself.
            stack->pop();
        }
    };
    bar.actions = {new RoomMoreButton([this]() { clickGotoSetting(); })};
    _appBar = new AppBarNormal(QString(), bar);
    layout->addWidget(_appBar);
    _followLayout();

    _statisticsBar = new ChatStatisticsBar;
    layout->addWidget(_statisticsBar);

    _timeZoneStrip = new RoomTimeZoneStrip([this]() { clickGotoSetting(); });
    _timeZoneStrip->setFixedHeight(int(ChatRoomViewConfig::kTimeZoneStripHeight));
    _timeZoneStrip->hide();
    layout->addWidget(_timeZoneStrip);

    // The list and the jumper are children of this area without a layout, so that the jumper can
    // lie over the list. _placeJumper gives them their places each time the area is resized.
    auto* area = new RoomMessageArea;
    _messageArea = area;
    _timeline = new ChatTimelineModel(this);
    _list = new ChatMessageListView(area);
    _list->setModel(_timeline);
    _list->setObjectName(QStringLiteral("chatMessageList"));
    _jumper = new RoomJumper([this]() {
        _showFloatJumper = false;
        _jumper->hide();
        if (_roomController) {
            _roomController->scrollToUnread();
        }
    }, area);
    // Placed (and measured, its text read) by the page once it is shown in its window, never sized
    // on its own before.
    _jumper->resize(0, kJumperHeight);
    _jumper->hide();
    // The jumper stays until it is tapped, wherever the list is scrolled.
    area->onResize = [this]() { _placeJumper(); };
    layout->addWidget(area, 1);

    // A lasting slot in the page's layout, so that _setInputBar can replace the bar inside of it
    // without disturbing the rest.
    _inputSlot = new QWidget;
    _inputSlot->setObjectName(QStringLiteral("chatInputBarSlot"));
    _inputLayout = new QVBoxLayout(_inputSlot);
    _inputLayout->setContentsMargins(0, 0, 0, 0);
    _inputLayout->setSpacing(0);
    layout->addWidget(_inputSlot);

    ChatRoomScrollTracker::Actions actions;
    // A coroutine lambda keeps its parameters in its frame but not its captures, which die with
    // the lambda object. The running load is therefore passed in as a parameter, and the two inner
    // coroutines capture nothing.
    actions.loadPrePage = [this]() -> QCoro::Task<int> {
        if (!_roomController) {
            return []() -> QCoro::Task<int> { co_return 0; }();
        }
        // The rooms the older page updated; nothing when it failed (the user, who scrolled for it, is
        // told why) or one was loading already.
        return [](QCoro::Task<ChatLoadResult> load) -> QCoro::Task<int> {
            const ChatLoadResult result = co_await std::move(load);
            ErrorReport::show(result);
            co_return result ? *result : 0;
        }(_roomController->loadPrePage());
    };
    actions.stopRoomScrolling = [this]() {
        if (_inputBar) {
            _inputBar->stopRoomScrolling();
        }
    };
    actions.openChargePanel = [this]() {
        if (_inputBar) {
            _inputBar->setCharge(std::nullopt);
        }
    };
    actions.barIdle = [this]() { return !_inputBar || _inputBar->inputBarIdle(); };
    actions.submitting = [this]() { return _inputBar && _inputBar->isSubmitting(); };
    actions.setIdle = [this]() { _setIdle(); };
    // Made before the list's callbacks are set, because onScroll uses the tracker without a check.
    _tracker = std::make_unique<ChatRoomScrollTracker>(std::move(actions), this);

    _list->onScroll = [this](double pixels, double max, bool byUser) {
        startGuarded(_tracker->onScroll(pixels, max, byUser), QStringLiteral("chatroom scroll"));
    };
    _list->onBackgroundTap = [this]() { _setIdle(); };
    _list->onRowTap = [this](int index, const RowHitArea& hit, QPoint globalPos) { _onRowTap(index, hit, globalPos); };
    _list->onRowMenu = [this](int index, QRect content, QPoint globalPos) { _onRowMenu(index, content, globalPos); };
    _rebuild();
}

void ChatRoomPage::_rebuild() {
    // The view configuration comes first, since _showLedger hands it on to the rows. A ledger that
    // is not listed gives a null room, which the _show functions take as nothing to show.
    _viewConfig.update(this, QSizeF(size()));
    const AppThemeExtension& ext = getAppThemeExt(this);
    ext.f_17_black11().applyTo(_title);
    ext.f_17_black11().applyTo(_count);
    ext.f_12_blue().applyTo(_timeZoneStrip->label());
    // The ledger shown while it is listed: its room from the room directory.
    const std::shared_ptr<ChatRoom> room = _chat != nullptr ? listedOnly(_chat->roomDirectory().find(familyId())) : nullptr;
    _showLedger(room.get());
    _showViewSettings(room.get());
    // This can open another ledger, which runs _rebuild again from inside. It ends there: with 5
    // shown and 7 active, _givenFamilyId becomes 7 before the inner call, which then finds both
    // the same.
    _followActiveLedger();
    update();
}

// _rowRoom is a snapshot, so it is replaced and handed to the list again at each change; a null
// room leaves the rows without one and hides the strip.
void ChatRoomPage::_showLedger(const ChatRoom* room) {
    // What the rows read of the ledger (members, categories) is copied once per change.
    _rowRoom = room ? ChatRowRoom::of(*room) : nullptr;
    _list->setInputs(&_viewConfig, _rowRoom);
    const bool tzDifferent = room && room->timeZoneDifferent();
    _timeZoneStrip->setVisible(tzDifferent);
    _timeZoneStrip->setWarning(room ? room->timeZoneWaring() : QString());
    _refreshTitle(room);
}

void ChatRoomPage::_showViewSettings(const ChatRoom* room) {
    // Only web pictures and assets: the address comes from the server.
    const QString background = room ? room->chatBackground().value_or(QString()) : QString();
    _list->setBackgroundImage(isHttpUri(background) || isAssets(background) ? background : QString());
    _showTotals(room);
}

void ChatRoomPage::_showTotals(const ChatRoom* room) {
    _statisticsBar->refresh(familyId(), room);
}

// Needs a room, and a _roomController already set, as both are connected here without a check;
// openFamily keeps that order.
void ChatRoomPage::_followRoom(const std::shared_ptr<ChatRoom>& room) {
    _unfollowRoom();
    // The lambdas hold a plain pointer: the room itself sends these signals, so it is alive when
    // they run. listed() is asked at each signal, as the ledger may have left the list since.
    ChatRoom* followed = room.get();
    // What the room announces is shown while its ledger is listed.
    const auto shown = [followed]() -> const ChatRoom* { return followed->listed() ? followed : nullptr; };
    _roomConnections << connect(followed, &ChatRoom::statisticsChanged, this, [this, shown] { _showTotals(shown()); });
    _roomConnections << connect(followed, &ChatRoom::viewSettingsChanged, this,
                                [this, shown] { _showViewSettings(shown()); });
    // A new category tree (a category renamed) or ledger detail (members, zone): the cards read
    // them anew.
    _roomConnections << connect(followed, &ChatRoom::categoriesChanged, this, [this, shown] { _showLedger(shown()); });
    // The detail also holds the ledger's statistics range, which the totals bar shows.
    _roomConnections << connect(followed, &ChatRoom::detailChanged, this, [this, shown] {
        _showLedger(shown());
        _showTotals(shown());
    });
    // The controller's connections are gathered with the room's because both are replaced when
    // another ledger is opened while the page stays.
    _roomConnections << connect(_roomController.get(), &ChatRoomController::sendFailed, this,
                                [](const ChatSendFailure& failure) {
                                    const QString text = sendFailureText(failure);
                                    if (!text.isEmpty()) {
                                        ToastUtils::error(text);
                                    }
                                });
    _roomConnections << connect(&_roomController->loading, &RxBase::changed, this, [this]() {
        _titleBusy.set(AppGlobalVarsBase::networkStatus().value() == NetworkStatus::connecting ||
                       _roomController->loading.value());
    });
    // Messages came, or the room's stretch of loaded messages moved or began: the list may be
    // shorter than the window still.
    const ChatMessageList* messages = followed->messages().get();
    _roomConnections << connect(messages, &ChatMessageList::rowsInserted, this, [this] { _queueFillWindow(); });
    _roomConnections << connect(messages, &ChatMessageList::syncMoved, this, [this] { _queueFillWindow(); });
    _queueFillWindow();
}

void ChatRoomPage::_unfollowRoom() {
    for (const QMetaObject::Connection& connection : _roomConnections) {
        disconnect(connection);
    }
    _roomConnections.clear();
}

void ChatRoomPage::_refreshTitle(const ChatRoom* room) {
    // The active family is titled before the room passed in, which is the fallback when there is
    // none.
    std::shared_ptr<ChatRoom> active = _families != nullptr ? _families->activeFamily() : nullptr;
    const ChatRoom* titled = active ? active.get() : room;
    const auto detail = titled ? titled->familyDetail() : std::nullopt;
    const QString name = detail ? detail->familyName() : QString();
    const qint64 members = detail ? FamilyResponseDetailExtenstion::memberCount(*detail) : 0;
    // 200 pixels are left to the rest of the bar, and a name gets at least 60: a width of 360
    // gives 160, while one of 240 would give 40 and gets 60. The full name goes into the tooltip,
    // where titleText reads it.
    _title->setText(QFontMetrics(_title->font()).elidedText(name, Qt::ElideRight, std::max(60, width() - 200)));
    _title->setToolTip(name);
    _count->setText(QStringLiteral("(%1)").arg(members));
}

QString ChatRoomPage::titleText() const {
    return _title->toolTip() + _count->text();
}

void ChatRoomPage::_followLayout() {
    // The layout is the window's: the page itself is narrower beside home's list.
    _appBar->setLeadingShown(DeviceInfoUtil::instance().isMobileUIMode(window()));
}

void ChatRoomPage::_followActiveLedger() {
    // In the tablet layout a room opened with the origin "group" turns to whichever ledger is
    // active; in other layouts the page keeps its own.
    if (!DeviceInfoUtil::instance().isTabletUIMode(window())) {
        return;
    }
    const std::optional<qint64> active = _chat != nullptr ? _chat->activeFamilyId() : std::nullopt;
    if (active && *active != familyId() && isFromGroup()) {
        // Set here although openFamily sets it too: when the ledger is not found openFamily
        // returns before that, and without the id every later update would try to open it again.
        _givenFamilyId = *active;
        openFamily(*active);
    }
}

bool ChatRoomPage::openFamily(std::optional<qint64> requested, bool fromInit) {
    // Without a request the page's own ledger is opened. False means that there is no room to
    // show: the controller, the input bar and the messages of the former one are then taken away.
    const qint64 id = requested.value_or(familyId());
    ChatController* chat = _chat;
    const std::shared_ptr<ChatRoom> room = chat != nullptr ? listedOnly(chat->roomDirectory().find(id)) : nullptr;
    if (!room) {
        _unfollowRoom();
        _roomController.reset();
        _setInputBar({});
        _timeline->setStore(nullptr);
        return false;
    }
    // Opening the same ledger again changes nothing, which keeps the scroll position and what is
    // being typed.
    if (!fromInit && _roomController && _roomController->familyId() == id) {
        return true;
    }
    if (requested) {
        _givenFamilyId = id;
    }
    // Read before the room is opened, so that the jumper tells the number that was waiting on
    // arrival.
    const qint64 newMessages = room->newMsgCount();
    _unfollowRoom();
    _roomController = chat->openFamily(id, _list->scroller());
    if (!_roomController) {
        _setInputBar({});
        _timeline->setStore(nullptr);
        return false;
    }
    _followRoom(room);

    std::optional<ChatInputStateData> saved = room->inputStateData();
    // The wish to keep the input counts for one opening. Other rooms entered from the group start
    // with an idle bar: two fields are reset, and the rest of the saved state is kept.
    const bool keepInput = std::exchange(_keepInput, false);
    if (isFromGroup() && saved && !keepInput) {
        saved = saved->rebuild([](ChatInputStateDataBuilder& b) {
            b.inputBarKind() = ChatInputBarKind::idle;
            b.inputBarWorkingKind() = std::nullopt;
        });
    }
    _showFloatJumper = _roomController->showScrollToUnread();
    _newMessageCount = int(newMessages);

    // The rows' inputs are refreshed before the messages go in, so that these are laid out with
    // this ledger's members and categories and not the former one's.
    _rebuild();
    _timeline->setStore(_roomController->messages());

    // A maker set on this page comes before the one registered for the application. With neither,
    // the room is shown without an input bar.
    const ChatRoomInputBars* maker = _maker ? &*_maker : ServiceRegistry::instance().find<ChatRoomInputBars>();
    if (maker != nullptr && maker->make) {
        ChatRoomInputHandlers handlers;
        // The bar sends to the ledger's room controller itself; a refusal comes back here through
        // ChatRoomController::sendFailed and is told once.
        handlers.room = _roomController;
        handlers.onSubmitSpeech = [this](QString text) { return onSubmitSpeechInput(std::move(text)); };
        // The bar may call this after the page is gone, so it checks a guarded pointer first.
        handlers.onSetState = [self = QPointer<ChatRoomPage>(this)]() {
            if (self) {
                self->update();
            }
        };
        _setInputBar(maker->make(id, saved, _viewConfig, std::move(handlers)));
    } else {
        _setInputBar({});
    }

    // The count and _showFloatJumper must be set before _placeJumper, which measures the text and
    // returns early while the jumper is not wanted.
    _jumper->count = _newMessageCount;
    _jumper->setVisible(_showFloatJumper);
    _placeJumper();
    _refreshTitle(room.get());
    _roomController->scrollToBottom();
    _focusList();
    return true;
}

void ChatRoomPage::_focusList() {
    // The keys scroll the room in view (PageUp, the arrows), unless something of it has them already.
    QWidget* focus = window()->focusWidget();
    // A hidden page leaves the focus alone, and showEvent calls this again. Focus already inside
    // of the page, for instance in the input bar, is kept.
    if (isVisible() && (focus == nullptr || !isAncestorOf(focus))) {
        _list->setFocus(Qt::OtherFocusReason);
    }
}

void ChatRoomPage::_setInputBar(ChatRoomInputBar bar) {
    // The old bar is disposed while its widget still exists, and the widget is deleted after that.
    // An empty bar leaves the slot bare.
    if (_inputBar) {
        _inputBar->dispose();
    }
    delete _inputWidget;
    _inputBar = std::move(bar.controller);
    _inputWidget = bar.widget;
    if (_inputWidget) {
        _inputLayout->addWidget(_inputWidget);
    }
}

void ChatRoomPage::setInputBarMaker(ChatRoomInputBars maker) {
    // Takes effect at the next openFamily that opens a room; the constructor has already made its
    // own attempt.
    _maker = std::move(maker);
}

void ChatRoomPage::keyPressEvent(QKeyEvent* event) {
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
    if (back && closeInnermost(event->isAutoRepeat())) {
        event->accept();
        return;
    }
    // Escape leaves a room opened as a page of its own as its back button does: the ledger is closed
    // first, also where the wide layout hides that button. Embedded in home's pane it stays open.
    if (back && !event->isAutoRepeat()) {
        const PageStack* stack = PageStack::main();
        if (stack != nullptr && stack->top() != nullptr && stack->top()->widget() == this) {
            closeFamily();
        }
    }
    // Not taken: the page stack goes back.
    QWidget::keyPressEvent(event);
}

bool ChatRoomPage::closeInnermost(bool autoRepeat) {
    if (!_inputBar || _inputBar->inputBarIdle()) {
        return false;
    }
    // Typing that lost the keyboard (a page opened over the room took it) has nothing open to close:
    // the bar goes idle quietly and the key goes on, as it would have after a visible close.
    const auto state = _inputBar->inputStateData();
    QWidget* focus = window()->focusWidget();
    // Other working kinds, and text that still has the focus, go on to the close below and use up
    // the key.
    if (state && state->inputBarWorkingKind() == ChatInputBarWorkingKind::text &&
        (focus == nullptr || _inputWidget == nullptr || !_inputWidget->isAncestorOf(focus))) {
        if (!autoRepeat) {
            _inputBar->setIdle();
        }
        return false;
    }
    // A key held down closes no more than one thing.
    if (!autoRepeat) {
        _inputBar->setIdle();
    }
    return true;
}

void ChatRoomPage::closeFamily() {
    // Does nothing unless this ledger is the active one, so both the back button and Escape can
    // call it, also for a ledger that was left already.
    if (_chat == nullptr || _chat->activeFamilyId() != familyId()) {
        return;
    }
    if (_roomController) {
        // Saved before the room is closed; openFamily reads it back through inputStateData() the
        // next time.
        if (const auto state = _inputBar ? _inputBar->inputStateData() : std::nullopt) {
            _roomController->room()->setInputStateData(*state);
        }
        _chat->closeFamily(familyId(), false);
    }
}

void ChatRoomPage::clickGotoSetting() {
    const qint64 id = familyId();
    openRoomRoute(QStringLiteral("/chatroom/settings"), {{QStringLiteral("familyId"), QString::number(id)}},
                  QVariantMap{{QStringLiteral("familyId"), id}});
}

QCoro::Task<bool> ChatRoomPage::onSubmitSpeechInput(QString text) {
    if (text.isEmpty()) {
        ToastUtils::toast(S::current()->roomSpeechNotHeard());
        co_return false;
    }
    if (!_roomController) {
        co_return false;
    }
    // Speech that reads as a charge is not sent: it is put into the input bar, for the user to go
    // on with. True then means that the text was taken, not that a message went out.
    const std::optional<ChatMessageChargeItem> charge = _roomController->textToCharge(text);
    if (!charge) {
        co_return (co_await _roomController->doSendMessage(std::nullopt, std::move(text))).has_value();
    }
    if (_inputBar) {
        _inputBar->setCharge(charge);
    }
    co_return true;
}

QCoro::Task<bool> ChatRoomPage::onItemAction(ChatMessageItem message, OperationEnum action) {
    // The message is taken by value, as the row it came from may change while the action is
    // awaited. Without a controller the room is null.
    std::shared_ptr<ChatRoom> room = _roomController ? _roomController->room() : nullptr;
    co_return co_await onMessageItemActionEvent(std::move(message), action, std::move(room), true, _inputBar,
                                                _roomController);
}

void ChatRoomPage::_setIdle() {
    if (_inputBar) {
        _inputBar->setIdle();
    }
}

QString ChatRoomPage::jumperText() const {
    return _showFloatJumper ? _jumper->text() : QString();
}

QWidget* ChatRoomPage::jumper() const {
    return _jumper;
}

RoomTimeZoneStrip* ChatRoomPage::timeZoneStrip() const {
    return _timeZoneStrip;
}

void ChatRoomPage::_placeJumper() {
    if (_messageArea == nullptr) {
        return;
    }
    // Comes before the checks below, since the list has to fill the area whether or not the jumper
    // is shown.
    _list->setGeometry(_messageArea->rect());
    // Measured (its text read) only while it shows on a page shown in its window: before, the page
    // may not sit where its language is yet.
    if (!_showFloatJumper || !isVisible() || _messageArea->width() <= 0) {
        return;
    }
    // Set against the right edge: in an area 400 wide, a hint of 120 puts it at 280. raise() keeps
    // it over the list, its sibling.
    const QSize hint = _jumper->sizeHint();
    _jumper->setGeometry(_messageArea->width() - hint.width(), kJumperTop, hint.width(), hint.height());
    _jumper->raise();
}

void ChatRoomPage::_onRowTap(int index, const RowHitArea& hit, QPoint) {
    const ChatMessageItem* found = _list->messageAt(index);
    if (found == nullptr) {
        return;
    }
    // Copied, because found points into the model's messages and the handlers below may change
    // them.
    const ChatMessageItem message = *found;
    // While something of the input bar is open, a tap on a bubble or a sender closes it and does
    // nothing else. The links, the retry mark and the thumbnails act at once.
    const bool idle = !_inputBar || _inputBar->inputBarIdle();
    switch (hit.kind) {
        case RowHit::content:
            if (!ChatMessageItemExtension::isUserMessage(message)) {
                return;
            }
            if (idle) {
                startGuarded(onItemAction(message, OperationEnum::view), QStringLiteral("chatroom view"));
            } else {
                _setIdle();
            }
            return;
        case RowHit::sender:
            if (idle) {
                startGuarded(onItemAction(message, OperationEnum::clickMemeber), QStringLiteral("chatroom member"));
            } else {
                _setIdle();
            }
            return;
        case RowHit::retry:
            startGuarded(onItemAction(message, OperationEnum::retry), QStringLiteral("chatroom retry"));
            return;
        case RowHit::recallLink:
            startGuarded(onItemAction(message, OperationEnum::editRecalled), QStringLiteral("chatroom re-edit"));
            return;
        case RowHit::updateNotice: {
            // The ledger is taken from the message and looked up anew, not assumed to be the
            // page's. A message without an id is looked up as -1.
            const qint64 ledger = message.familyId().value_or(-1);
            const std::shared_ptr<ChatRoom> room =
                _chat != nullptr ? listedOnly(_chat->roomDirectory().find(ledger)) : nullptr;
            if (!room || !message.updateMessage()) {
                return;
            }
            const auto changed = ChatResponseSendExtension::toChatMessageItem(*message.updateMessage(), room.get());
            const MessageRoutes* routes = MessageRoutes::current();
            if (changed && routes != nullptr && routes->chargeDetail) {
                routes->chargeDetail(*changed);
            }
            return;
        }
        case RowHit::thumbnail: {
            if (!message.chargeItem() || !message.chargeItem()->chargeImages()) {
                return;
            }
            ImageItemList gallery;
            // The ending is cut from the address: "a/photo.jpg?w=200" gives "photo.jpg" and then
            // "jpg". A name without a dot, or with its only dot in front, gives an empty one. The
            // pictures must keep their order, since hit.index is used as a place in this gallery.
            for (const QString& address : *message.chargeItem()->chargeImages()) {
                const QString name = address.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                gallery.add(std::make_shared<ImageItem>(address, std::nullopt, dot > 0 ? name.mid(dot + 1) : QString()));
            }
            gotoImageGallery(gallery, hit.index);
            return;
        }
        case RowHit::none:
            return;
    }
}

void ChatRoomPage::_onRowMenu(int index, QRect contentGlobal, QPoint globalPos) {
    const ChatMessageItem* found = _list->messageAt(index);
    if (found == nullptr || !ChatMessageItemExtension::isUserMessage(*found)) {
        return;
    }
    startGuarded(_showMenu(*found, contentGlobal, globalPos), QStringLiteral("chatroom menu"));
}

void ChatRoomPage::openMessageMenu(int index) {
    // Opens the menu without a pointer, giving the middle of the content as the position. Nothing
    // opens for a row without content.
    const QRectF row = _list->rowRect(index);
    const QRectF content = _list->rowLayout(index).content.translated(row.topLeft());
    if (content.isEmpty()) {
        return;
    }
    const QPoint topLeft = _list->viewport()->mapToGlobal(content.topLeft().toPoint());
    _onRowMenu(index, QRect(topLeft, content.size().toSize()), topLeft + QPoint(int(content.width() / 2), int(content.height() / 2)));
}

QCoro::Task<void> ChatRoomPage::_showMenu(ChatMessageItem message, QRect contentGlobal, QPoint globalPos) {
    const bool canEdit = ChatMessageItemExtension::canEditOrDeleteCharge(message, _rowRoom.get());
    const QList<PopupMenuItemModel> items =
        message.messageType() == ChatMessageType::charge
            ? getChargeMenuItems(canEdit)
            : textMenuItems(message.isSender().value_or(false), canEdit, _rowRoom && _rowRoom->userIsAdmin());
    // An action can be chosen when the page is gone, so the menu holds a guarded pointer and
    // answers false then.
    const QPointer<ChatRoomPage> self(this);
    const ChatMessageMenu menu(std::move(message), items,
                               [self](ChatMessageItem chosen, OperationEnum action) -> QCoro::Task<bool> {
                                   if (!self) {
                                       co_return false;
                                   }
                                   co_return co_await self->onItemAction(std::move(chosen), action);
                               });
    // The menu is a local of this coroutine and lives in its frame until the popup is done, so it
    // has to be awaited here.
    co_await menu.showMessagePopupMenu(this, getAppThemeExt(this).gray4C, globalPos, contentGlobal);
}

void ChatRoomPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list laid out its rows at the new size before this page hears of it (its layout resized
    // the list first), with the configuration of the old size: what they read of it changed, they
    // are laid out again, so every card has the width of this size. (A page about to be shown hears
    // first: its list, hidden still, lays its rows out once it shows at its own size.)
    const ChatRoomViewConfig before = _viewConfig;
    _viewConfig.update(this, QSizeF(size()));
    // Compared field by field, so that a resize which leaves these four values as they were does
    // not lay the rows out again.
    if (before.screenWidth != _viewConfig.screenWidth || before.screenHeight != _viewConfig.screenHeight ||
        before.chargeCardMaxWidth != _viewConfig.chargeCardMaxWidth || before.fontScale != _viewConfig.fontScale) {
        _list->refresh();
    }
    const std::shared_ptr<ChatRoom> room = _chat != nullptr ? listedOnly(_chat->roomDirectory().find(familyId())) : nullptr;
    _refreshTitle(room.get());
    _followLayout();
    // A taller window may hold more than the room loaded.
    _queueFillWindow();
}

void ChatRoomPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _followLayout();
    // While the page is hidden _placeJumper does not measure the jumper and _focusList does not
    // take the focus, so both are called again here.
    _placeJumper();
    _focusList();
    _queueFillWindow();
}

void ChatRoomPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _viewConfig.backgroundColor());
}
