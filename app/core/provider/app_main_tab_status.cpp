/*
 * Keeps the selected tab's index and turns a double tap into a tab switch, a scroll to the top or
 * a jump to the next unread ledger. Listeners hear of a switch through `changed`, emitted after
 * the new index is set.
 */
#include "app/core/provider/app_main_tab_status.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>

AppMainTabStatus::AppMainTabStatus(int initialIndex, NextUnreadScroller scroller, QObject* parent)
    : QObject(parent), _scroller(std::move(scroller)) {
    // Set without `changed`: nobody can be connected yet.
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
        // The kind's number is the tab's index.
        switchTab(static_cast<int>(item.kind));
        return;
    }
    if (item.kind != MainTabKind::home) {
        if (QScrollBar* bar = scrollController(item.kind)) {
            // The bar owns the animation, so it ends with the bar; without a start value it runs
            // from the current position.
            auto* toTop = new QPropertyAnimation(bar, "value", bar);
            toTop->setDuration(scrollToTopMs);
            toTop->setEndValue(0);
            // The "ease" curve of the web: a quick start and a long, soft end.
            QEasingCurve ease(QEasingCurve::BezierSpline);
            ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
            toTop->setEasingCurve(ease);
            toTop->start(QAbstractAnimation::DeleteWhenStopped);
        }
        return;
    }
    if (_scroller.scrollToNextUnreadFamily) {
        _scroller.scrollToNextUnreadFamily();
    }
}
