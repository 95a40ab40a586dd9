/*
 * Shows a ledger's deleted charges in the same list widget as the statistics page, fed by a
 * ChargeOverviewController that is limited to one status. The constructor finds the room, sets up
 * the controller and puts the list in a pull-to-refresh view under the app bar. It starts no
 * refresh itself: the first show event does, and further pages come through the paging attached to
 * the list. For an unknown ledger it stops early and leaves the controller, list and refresher
 * null, which the other methods check for.
 */
#include "app/page/chat_statistics/screen/chatroom_deleted_items_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/statistics_page_frame.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/route_params.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/runtime/service_registry.h"

#include <QVBoxLayout>

namespace {
// The status the server gives deleted charges.
constexpr qint64 kDeletedChargeStatus = 99;
}  // namespace

ChatroomDeletedItemsPage::ChatroomDeletedItemsPage(FamilyController* families, ChatController* chat, QWidget* parent)
    : ChatroomDeletedItemsPage(families, chat, routeIntParam(QStringLiteral("familyId")), parent) {}

ChatroomDeletedItemsPage::ChatroomDeletedItemsPage(FamilyController* families, ChatController* chat, qint64 familyId,
                                                   QWidget* parent)
    : QWidget(parent) {
    // A missing family controller is treated like an unknown ledger.
    std::shared_ptr<ChatRoom> room = families != nullptr ? listedOnly(families->roomDirectory().find(familyId)) : nullptr;
    if (room == nullptr) {
        // The controller needs the ledger's room: an unknown ledger shows nothing to list.
        fillUnknownLedgerView(this, S::of(this)->deletedCharges());
        return;
    }
    ChargeOverviewController::Options options;
    options.status = kDeletedChargeStatus;
    // Never shown: it only tells the controller that the list is what is looked at.
    options.tabIndex = [] { return 0; };
    // The function passed for running updates calls them at once, as nothing on this page has to
    // be redrawn after them.
    _controller = std::make_unique<ChargeOverviewController>(
        families, chat, familyId, std::move(room), [](const std::function<void()>& fn) { fn(); }, options);
    // Set before the first refresh, so that one already covers the whole period.
    _controller->rangeType = StatisticsRangeType::all;
    tellFailedTotals(this, _controller.get());

    QVBoxLayout* column = statisticsPageColumn(this);
    column->addWidget(new AppBarNormal(S::of(this)->deletedCharges(), this));
    _list = new ChatRoomStatisticsList(_controller.get(), {true, false, {}}, this);
    _refresher = new PullToRefresh(this);
    _refresher->setContent(_list);
    column->addWidget(_refresher, 1);
    _list->attachPaging(_refresher);
}

ChatroomDeletedItemsPage::~ChatroomDeletedItemsPage() {
    if (_controller) {
        _controller->onClose();
    }
}

void ChatroomDeletedItemsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag keeps the list as it is when the page is shown again.
    if (!_refreshedOnce && _refresher != nullptr) {
        // The first showing refreshes, as a pull would.
        _refreshedOnce = true;
        _refresher->callRefresh();
    }
}

void ChatroomDeletedItemsPage::loadMore() {
    if (_list != nullptr) {
        _list->loadMore();
    }
}
