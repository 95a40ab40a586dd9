#pragma once

#include "app/core/model/popup_menu_item_model.h"
#include "common/ui/anchored_popup/anchored_popup.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

// The dark menus of the screens: 0xFF4C4C4C (0xFF404040 in the dark theme), 16-point titles in
// 0xFFF6F7F9, thin 0xFF5B5B5B lines, corners of 5.
AnchoredPopup::Look darkMenuLook(const QWidget* context);

// The menu a screen's more-options button opens; the screen owns it and hides it through it.
class CustomPopupMenuController {
public:
    void show(AnchoredPopup* menu, QWidget* anchor);
    void hide();
    bool isShowing() const { return _menu != nullptr && _menu->isVisible(); }
    AnchoredPopup* menu() const { return _menu; }

private:
    QPointer<AnchoredPopup> _menu;
};

// A screen's more-options button (three dots, 24 points in the primary text colour, 14 points of
// padding) with its menu: one row per entry (icon and title), opened under the button with the arrow
// pointing at it; a line under every row except those whose action is the last entry's. A tap on a
// row reports the entry's action.
QToolButton* buildCustomPopupMenu(CustomPopupMenuController& controller, QList<PopupMenuItemModel> items,
                                  std::function<void(OperationEnum)> onTap, QWidget* parent = nullptr);

// The menu itself, as the button opens it (for screens that open it from elsewhere).
AnchoredPopup* makeCustomPopupMenu(const QList<PopupMenuItemModel>& items, QWidget* parent);
