#pragma once

#include "app/core/model/popup_menu_item_model.h"

#include <QList>
#include <QWidget>

// The dark menu under the home app bar's button: one row per entry (icon and title), a thin line
// under every row but the last. A tap on a row reports its operation and closes the menu. The keys
// work it as a desktop menu: the arrows (and Tab) move between the rows, the row they are on shows
// the keyboard's ring, Enter or Space chooses it and Escape closes the menu.
class HomePopupMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kRadius = 5;

    explicit HomePopupMenu(QList<PopupMenuItemModel> items, QWidget* parent = nullptr);

    const QList<PopupMenuItemModel>& items() const { return _items; }
    // Opens the menu under `anchor`, its right edge at the anchor's. Opened from the keyboard (the
    // anchor shows the keyboard's ring), the first row is the keys' row at once.
    void popup(QWidget* anchor);
    // The row at `y`, -1 for none.
    int rowAt(int y) const;
    // The row the keys are on, -1 before a key moved to one.
    int activeRow() const { return _active; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(OperationEnum operation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QFont _font() const;
    void _setActive(int row);
    void _pick(int row);
    QList<PopupMenuItemModel> _items;
    int _active = -1;
};
