#pragma once

#include "app/core/provider/main_tab_item.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

class AppMainTabStatus;
template <typename T>
class Rx;

// The bar under the home screen's tabs: one entry per main tab with its icon and label; a tap
// switches tabs, a red dot marks news (new messages on the ledger tab, the profile flag on the
// other), and a double tap on the selected ledger tab moves the list to the next ledger with new
// messages. The bar lives as long as its screen: it follows the tab status itself, and a theme or
// language change refreshes it in place (a tap's handler must never see its bar replaced).
//
// The keyboard reaches it too: Tab and Backtab step through the entries, the keys' entry shows the
// keyboard's ring, Enter or Space selects its tab, and the arrows (Home, End) select the tab beside it.
class BottomNavigationBarMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kIconSize = 24;
    // The icons stand this far below the top: a red dot, 8 above an icon, lies whole in the bar.
    static constexpr int kIconTop = 8;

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
    // The view of entry `index`'s icon: the icon, or the icon wrapped with its red dot
    // (wrapWidgetRedDot) while the entry has news.
    QWidget* iconView(int index) const;
    // The entry the keys are on while the bar has the focus.
    int keyEntry() const { return _keyEntry; }
    QSize sizeHint() const override;

    // What a tap on an entry does: selects the entry's tab.
    static void switchBottomNavigation(AppMainTabStatus& status, MainTabKind kind);
    // The count of ledgers with new messages; set on the application icon on phones only.
    static void updateBadge(int ledgersWithNewMessages);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct IconEntry {
        QPointer<QWidget> view;
        QPointer<QLabel> icon;
        bool dotted = false;
    };
    // Makes each entry's icon view follow its selection and its dot: a dot appearing wraps the icon
    // anew (and slides in); the others keep their views.
    void _syncIcons();
    void _placeIcons();
    QPointF _iconAt(int index) const;
    // Puts the keys on `entry` and the keyboard's ring round it.
    void _setKeyEntry(int entry);
    // The keys' entry and its tab selected.
    void _selectKeyEntry(int entry);

    AppMainTabStatus& _status;
    Rx<bool>& _profileRedDot;
    Rx<bool>& _hasNewMessage;
    QColor _selected;
    QColor _unselected;
    QList<MainTabItem> _tabs;
    int _current = 0;
    int _keyEntry = 0;
    QList<IconEntry> _icons;
};
