// How home follows its window across the two layouts with a ledger open: beside the list in the
// two-pane layout, as the room's page above home in the phone layout.

#include "app/page/home/my_home_page.h"

#include "app/core/provider/app_main_tab_status.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/home/home_state.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/platform_import/device_info_util.h"

#include <QResizeEvent>

namespace {

const QString kLayoutRoomRoute = QStringLiteral("/chatroom");

ChatRoomPage* layoutRoomPage(const PageRoute* route) {
    if (route == nullptr || route->isOverlay() || route->path() != kLayoutRoomRoute) {
        return nullptr;
    }
    return dynamic_cast<ChatRoomPage*>(route->widget());
}

// The sheets, dialogs and menus opened over `page` (up to the next page) close: what they were
// opened from moves to the other layout.
void closeLayoutOverlaysAbove(PageStack& stack, const PageRoute* page) {
    const QList<PageRoute*>& routes = stack.routes();
    const qsizetype index = routes.indexOf(page);
    if (index < 0) {
        return;
    }
    QList<PageRoute*> overlays;
    for (qsizetype i = index + 1; i < routes.size() && routes.at(i)->isOverlay(); ++i) {
        overlays.prepend(routes.at(i));
    }
    for (PageRoute* overlay : overlays) {
        stack.remove(overlay);
    }
}

}  // namespace

void MyHomePage::_watchStack() {
    // The stack's size is the window's, also while pages above it hide home (and home hears of
    // no resize).
    auto* stack = qobject_cast<PageStack*>(parentWidget());
    if (stack == _watchedStack) {
        return;
    }
    if (_watchedStack != nullptr) {
        _watchedStack->removeEventFilter(this);
    }
    _watchedStack = stack;
    if (stack != nullptr) {
        stack->installEventFilter(this);
    }
}

bool MyHomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedStack && event->type() == QEvent::Resize) {
        _followStack(static_cast<QResizeEvent*>(event)->size());
    }
    return QWidget::eventFilter(watched, event);
}

void MyHomePage::_followStack(const QSize& size) {
    if (_scaffold == nullptr) {
        return;
    }
    const bool wasLaidOut = _laidOut;
    const qint64 paneLedger = _paneFamilyId;
    const bool twoPanes = HomeLayout::choose(QSizeF(size), DeviceInfoUtil::isTabletDevice()).twoPanes;
    const bool switching = wasLaidOut && twoPanes != _layout.twoPanes;
    // The room leaves the layout it stood in before home lays itself out for the other one, keeping
    // what was typed in it.
    qint64 opened = 0;
    if (switching && twoPanes) {
        opened = _roomPagesToPane();
    } else if (switching && paneLedger > 0) {
        if (auto* room = dynamic_cast<ChatRoomPage*>(_right->content())) {
            room->closeFamily();
        }
    }
    // Shown, home lays itself out as it is resized; hidden under other pages it is laid out here, so
    // that it never keeps a room beside a list the window no longer shows.
    resize(size);
    if (!isVisible()) {
        _relayout();
    }
    _laidOut = true;
    if (!switching) {
        return;
    }
    if (!twoPanes) {
        _paneRoomToPage(paneLedger);
        return;
    }
    if (opened > 0 && _state.lists(opened)) {
        // The room moves, it does not open anew: its charge panel stays as the user left it.
        _paneKeepsInputOf = opened;
        if (_status->tabKind() != MainTabKind::home) {
            _status->switchTab(static_cast<int>(MainTabKind::home));
        }
        _state.chooseLedger(opened);
    }
}

void MyHomePage::_paneRoomToPage(qint64 familyId) {
    PageStack* stack = qobject_cast<PageStack*>(_watchedStack.data());
    if (stack == nullptr || familyId <= 0 || !_state.lists(familyId)) {
        return;
    }
    PageRoute* home = nullptr;
    for (PageRoute* route : stack->routes()) {
        if (route->widget() == this) {
            home = route;
        }
        if (const ChatRoomPage* room = layoutRoomPage(route); room != nullptr && room->familyId() == familyId) {
            return;
        }
    }
    if (home == nullptr) {
        return;
    }
    closeLayoutOverlaysAbove(*stack, home);
    // The room's page as the list would open it, under the pages opened from the room beside the
    // list, so that going back from them comes to the room, and from the room to the list.
    const RouteParameters parameters = {{QStringLiteral("familyId"), familyId}, {QStringLiteral("from"), QStringLiteral("group")}};
    const AppContext context = _context;
    auto* route = new PageRoute(
        RouteKind::page, RouteMapBase::targetText(kLayoutRoomRoute, parameters), QVariant(),
        PageRoute::Builder([context, familyId](QWidget* parent) -> QWidget* {
            // The room moves from beside the list: its charge panel stays as the user left it.
            return new ChatRoomPage(context, familyId, QStringLiteral("group"), parent, true);
        }),
        true);
    // Escape from the room's page gives the keys to the ledger's row, as when the row opened it.
    stack->insertAbove(home, route, _ledgerRow(familyId));
}

HomeLedgerCard* MyHomePage::_ledgerRow(qint64 familyId) const {
    HomeLedgerCard* row = nullptr;
    for (HomeLedgerCard* card : _tabHome != nullptr ? _tabHome->cards() : QList<HomeLedgerCard*>{}) {
        if (card->ledger() != nullptr && card->ledger()->familyId() == familyId) {
            row = card;
        }
    }
    return row;
}

qint64 MyHomePage::_roomPagesToPane() {
    PageStack* stack = qobject_cast<PageStack*>(_watchedStack.data());
    if (stack == nullptr) {
        return 0;
    }
    qint64 opened = 0;
    const QList<PageRoute*> routes = stack->routes();
    for (PageRoute* route : routes) {
        ChatRoomPage* room = layoutRoomPage(route);
        if (room == nullptr) {
            continue;
        }
        if (_state.activeFamilyId() == room->familyId()) {
            opened = room->familyId();
        }
        room->closeFamily();
        closeLayoutOverlaysAbove(*stack, route);
        // Not a step back: the room moves beside the list, where it stands.
        route->setLeavesInPlace(true);
        stack->remove(route);
    }
    return opened;
}
