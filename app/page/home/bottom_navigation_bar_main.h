#pragma once

#include "app/core/provider/main_tab_item.h"

#include <QColor>
#include <QList>
#include <QWidget>

class AppMainTabStatus;
template <typename T>
class Rx;

// The bar under the home screen's tabs: one entry per main tab with its icon and label; a tap
// switches tabs, a red dot marks news (new messages on the ledger tab, the profile flag on the
// other), and a double tap on the selected ledger tab moves the list to the next ledger with new
// messages. The bar lives as long as its screen: it follows the tab status itself, and a theme or
// language change refreshes it in place (a tap's handler must never see its bar replaced).
class BottomNavigationBarMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kIconSize = 24;

    BottomNavigationBarMain(AppMainTabStatus& status, Rx<bool>& profileRedDot, Rx<bool>& hasNewMessage,
                            QColor selected, QColor unselected, QWidget* parent = nullptr);

    // The bar's entries, one per main tab in the tabs' order.
    const QList<MainTabItem>& getTabs() const { return _tabs; }
    int currentIndex() const { return _current; }
    bool showsRedDot(MainTabKind kind) const;
    // Takes new colours and the tab labels of the current language.
    void refresh(QColor selected, QColor unselected);
    // The entry under `x`.
    int entryAt(int x) const;
    QSize sizeHint() const override;

    // What a tap on an entry does: selects the entry's tab.
    static void switchBottomNavigation(AppMainTabStatus& status, MainTabKind kind);
    // The count of ledgers with new messages; set on the application icon on phones only.
    static void updateBadge(int ledgersWithNewMessages);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    AppMainTabStatus& _status;
    Rx<bool>& _profileRedDot;
    Rx<bool>& _hasNewMessage;
    QColor _selected;
    QColor _unselected;
    QList<MainTabItem> _tabs;
    int _current = 0;
};
