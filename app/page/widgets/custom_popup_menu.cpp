/*
 * Builds the dark pop-up menu behind a screen's more-options button and keeps track of the one
 * that is open. A click makes a fresh menu from a copy of the items, ties its picked signal to the
 * tap callback and hands it to the controller, which closes the earlier menu before it opens the
 * new one. A menu is deleted when it closes, so the controller holds it through a pointer that
 * clears itself. The controller must outlive the button, whose click handler keeps a reference to
 * it.
 */
#include "app/page/widgets/custom_popup_menu.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/page/widgets/popup_menu_icon.h"
#include "common/ui/icons/material_icons.h"
#include "common/utils/theme/app_theme.h"

#include <QToolButton>

namespace {

constexpr QRgb kMenuLight = 0xFF4C4C4C;
constexpr QRgb kMenuDark = 0xFF404040;
constexpr QRgb kMenuText = 0xFFF6F7F9;
constexpr QRgb kMenuLine = 0xFF5B5B5B;
constexpr int kButtonIcon = 24;
constexpr int kButtonPadding = 14;

}  // namespace

AnchoredPopup::Look darkMenuLook(const QWidget* context) {
    AnchoredPopup::Look look;
    look.background = QColor::fromRgba(getAppThemeExt(context).isDark ? kMenuDark : kMenuLight);
    look.text = QColor::fromRgba(kMenuText);
    look.separator = QColor::fromRgba(kMenuLine);
    look.font = context != nullptr ? context->font() : QFont();
    look.font.setPixelSize(16);
    look.iconSize = PopupMenuItemModel::kIconSize;
    return look;
}

void CustomPopupMenuController::show(AnchoredPopup* menu, QWidget* anchor) {
    // The earlier menu has to close before its pointer is overwritten, since nothing here could
    // reach it afterwards. A menu that is already held must not be passed in again: it would be
    // closed before it opens.
    hide();
    _menu = menu;
    menu->popup(anchor);
}

void CustomPopupMenuController::hide() {
    if (_menu != nullptr) {
        _menu->close();
    }
    _menu = nullptr;
}

AnchoredPopup* makeCustomPopupMenu(const QList<PopupMenuItemModel>& items, QWidget* parent) {
    // Lines are decided by operation, not by position: with operations A, B, A the last one is A,
    // so only the middle row gets a line.
    const OperationEnum last = items.isEmpty() ? OperationEnum::none : items.last().operation;
    QList<AnchoredPopup::Entry> entries;
    for (const PopupMenuItemModel& item : items) {
        entries.append({item.text, {}, item.operation != last, getIconWidget(item, QColor::fromRgba(kMenuText))});
    }
    AnchoredPopup::Look look = darkMenuLook(parent);
    // The menu overlaps the button's padding.
    look.margin = -10;
    auto* menu = new AnchoredPopup(entries, look, Qt::Vertical, parent);
    menu->setObjectName(QStringLiteral("customPopupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

QToolButton* buildCustomPopupMenu(CustomPopupMenuController& controller, QList<PopupMenuItemModel> items,
                                  std::function<void(OperationEnum)> onTap, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("customPopupMenuButton"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kButtonIcon, kButtonIcon));
    button->setFixedSize(kButtonIcon + 2 * kButtonPadding, kButtonIcon + 2 * kButtonPadding);
    // Reads the colour and the pixel ratio at each call, so running it again for a theme change
    // picks up the new colour.
    const auto paintIcon = [button] {
        const AppThemeExtension& ext = getAppThemeExt(button);
        button->setIcon(MaterialIcons::pixmap(QStringLiteral("more_horiz"), kButtonIcon, ext.black06,
                                              button->devicePixelRatioF()));
    };
    paintIcon();
    AppTheme::listen(button, paintIcon);
    QObject::connect(button, &QToolButton::clicked, button, [&controller, items, onTap, button] {
        AnchoredPopup* menu = makeCustomPopupMenu(items, button);
        QObject::connect(menu, &AnchoredPopup::picked, button, [items, onTap](int index) {
            // Entries are made one per item in the same order, so the picked index fits the copied
            // list; an index outside it or an empty callback is ignored.
            if (onTap && index >= 0 && index < items.size()) {
                onTap(items.at(index).operation);
            }
        });
        controller.show(menu, button);
    });
    return button;
}
