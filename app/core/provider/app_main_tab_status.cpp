#include "app/core/provider/app_main_tab_status.h"

#include "common/utils/runtime/service_registry.h"

AppMainTabStatus::AppMainTabStatus(int initialIndex, QObject* parent) : QObject(parent) {
    _tabIndex.set(initialIndex);
}

void AppMainTabStatus::switchTab(int index) {
    if (index == _tabIndex.value()) {
        return;
    }
    _tabIndex.set(index);
    Q_EMIT changed();
}

void AppMainTabStatus::onDoubleTapped(const MainTabItem& item) {
    if (tabKind() != item.kind) {
        switchTab(static_cast<int>(item.kind));
        return;
    }
    if (item.kind != MainTabKind::home) {
        return;
    }
    const auto* scroller = ServiceRegistry::instance().find<NextUnreadScroller>();
    if (scroller != nullptr && scroller->scrollToNextUnreadFamily) {
        scroller->scrollToNextUnreadFamily();
    }
}
