#include "app/core/provider/app_main_tab_status.h"

#include "common/utils/runtime/service_registry.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>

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
    if (item.kind == MainTabKind::home) {
        const auto* scroller = ServiceRegistry::instance().find<NextUnreadScroller>();
        if (scroller != nullptr && scroller->scrollToNextUnreadFamily) {
            scroller->scrollToNextUnreadFamily();
        }
        return;
    }
    QAbstractScrollArea* list = scrollController(item.kind);
    if (list == nullptr) {
        return;
    }
    auto* animation = new QPropertyAnimation(list->verticalScrollBar(), "value", list);
    animation->setDuration(kScrollTopMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppMainTabStatus::setScrollController(MainTabKind kind, QAbstractScrollArea* list) {
    _scrollControllers[kind] = list;
}

QAbstractScrollArea* AppMainTabStatus::scrollController(MainTabKind kind) const {
    const auto found = _scrollControllers.find(kind);
    return found != _scrollControllers.end() ? found->second.data() : nullptr;
}
