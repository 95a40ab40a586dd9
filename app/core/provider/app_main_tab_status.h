#pragma once

#include "app/core/provider/main_tab_item.h"
#include "common/utils/runtime/rx.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QScrollBar>

#include <functional>

// How a double tap on the selected ledger tab reaches the chat controller: it scrolls the ledger
// list to the next ledger with new messages. Handed to the tab status by whoever owns that list's
// scrolling; without one the tap does nothing.
struct NextUnreadScroller {
    std::function<void()> scrollToNextUnreadFamily;
};

// The selected main tab of the home screen. One instance lives for the process (start-up registers
// it with tab 0); it survives signing out and in. `changed` is its notification to listeners: a tab
// switch, or a ledger opened beside the list.
class AppMainTabStatus : public QObject {
    Q_OBJECT
public:
    explicit AppMainTabStatus(int initialIndex = 0, NextUnreadScroller scroller = {}, QObject* parent = nullptr);

    // Nothing in the application raises it yet; the bar shows its dot while it is true.
    Rx<bool>& profileRedDot() { return _profileRedDot; }

    int tabIndex() const { return _tabIndex.value(); }
    MainTabKind tabKind() const { return MainTabUtil::getMainTabKind(_tabIndex.value()); }

    // A different index is taken and listeners are told; the same index changes nothing.
    void switchTab(int index);
    // A double tap on the icon of `item` while a tab is selected: another tab is switched to; on the
    // selected ledger tab the ledger list moves to the next ledger with new messages, on another
    // selected tab its registered list scrolls to its top (500 ms, eased).
    void onDoubleTapped(const MainTabItem& item);

    // The scroll bar of a tab's list, which a double tap on that selected tab takes to its top; none
    // is registered yet. A bar that is gone counts as none.
    void setScrollController(MainTabKind kind, QScrollBar* bar) { _scrollControllers.insert(kind, bar); }
    QScrollBar* scrollController(MainTabKind kind) const { return _scrollControllers.value(kind); }

    static constexpr int scrollToTopMs = 500;

    // Tells listeners without a change of tab (a ledger was opened beside the list).
    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    NextUnreadScroller _scroller;
    QMap<MainTabKind, QPointer<QScrollBar>> _scrollControllers;
    Rx<int> _tabIndex{-1};
    Rx<bool> _profileRedDot{false};
};
