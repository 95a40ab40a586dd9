/*
 * Shows a boolean as a check circle and reports clicks. The button never writes the value: a click
 * only runs the callback, and the icon changes when the value does. It keeps a reference to the
 * value, which must therefore outlive it.
 */
#include "common/ui/views/icon_button_checked_circle.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_icons.h"

#include <QPainter>

IconButtonCheckedCircle::IconButtonCheckedCircle(QColor selectedColor, Rx<bool>& value,
                                                 std::function<void()> onPressed, QColor unselectedColor,
                                                 QWidget* parent)
    : QAbstractButton(parent), _selectedColor(selectedColor), _value(value), _unselectedColor(unselectedColor) {
    // The icon's 18 plus 8 on each side.
    setFixedSize(34, 34);
    // No focus colour of its own; the keyboard still reaches it, and the ring shows it round.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, -1);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        // An empty callback is allowed; the click then does nothing.
        if (onPressed) {
            onPressed();
        }
    });
    observeReactive(this, {&_value}, [this] { update(); });
}

void IconButtonCheckedCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Read at paint time, so the update requested above is enough to show the new state.
    const bool on = _value.value();
    KitIcons::paint(painter, on ? KitGlyph::check_circle : KitGlyph::radio_button_unchecked, QRectF(8, 8, 18, 18), 18,
                    on ? _selectedColor : _unselectedColor);
}
