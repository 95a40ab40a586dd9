#include "app/core/provider/app_main_tab_status.h"

AppMainTabStatus::AppMainTabStatus(int initialIndex, NextUnreadScroller scroller, QObject* parent)
    : QObject(parent), _scroller(std::move(scroller)) {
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
    if (_scroller.scrollToNextUnreadFamily) {
        _scroller.scrollToNextUnreadFamily();
    }
}
