#pragma once

#include "app/core/model/popup_menu_item_model.h"

#include <QList>
#include <QWidget>

// The dark menu under the home app bar's button: one row per entry (icon and title), a thin line
// under every row but the last. A tap on a row reports its operation and closes the menu.
class HomePopupMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kRadius = 5;

    explicit HomePopupMenu(QList<PopupMenuItemModel> items, QWidget* parent = nullptr);

    const QList<PopupMenuItemModel>& items() const { return _items; }
    // Opens the menu under `anchor`, its right edge at the anchor's.
    void popup(QWidget* anchor);
    // The row at `y`, -1 for none.
    int rowAt(int y) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(OperationEnum operation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont _font() const;
    QList<PopupMenuItemModel> _items;
};
