#pragma once

#include "app/core/model/popup_menu_item_model.h"

#include <QColor>

class QWidget;

// The icon of a menu entry as a view to show, the one look every menu gives its icons: a ready-made
// control as its maker makes it (a new one each call, owned by the caller); a glyph of the icon font
// in `color`, `size` high; a text (an asset, or a web address through the picture cache, kept 7
// days) as a `size` by `size` picture scaled to cover its box and centred. Null for an entry
// without an icon. Taps pass through it to the menu.
QWidget* getIconWidget(const PopupMenuItemModel& item, const QColor& color,
                       int size = PopupMenuItemModel::kIconSize, QWidget* parent = nullptr);
