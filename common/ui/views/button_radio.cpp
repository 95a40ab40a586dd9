/*
 * Paints a small chip whose look is read from a shared reactive value and which reports taps
 * through a callback. A tap runs the callback; if that changes the value, the observer asks for a
 * repaint, and paintEvent works out the active state afresh. No copy of the state is kept.
 */
#include "common/ui/views/button_radio.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"

#include <QPainter>
#include <QPainterPath>

// The value is held by reference, so it must outlive the chip.
ButtonRadio::ButtonRadio(Rx<bool>& value, QString label, std::function<void()> onTap, bool inverted, QWidget* parent)
    : QAbstractButton(parent), _value(value), _label(std::move(label)), _onTap(std::move(onTap)), _inverted(inverted) {
    setFixedSize(46, 24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, 4);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may delete the chip.
        if (const auto onTap = _onTap) {
            onTap();
        }
    });
    // Only the chip redraws when the value changes.
    observeReactive(this, {&_value}, [this] { update(); });
}

bool ButtonRadio::isActive() const {
    // With the value true, a plain chip is active (true != false) and an inverted one is not (true
    // != true).
    return _value.value() != _inverted;
}

void ButtonRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side puts the centre of the one-pixel border on pixel centres, so it
    // is drawn sharp and uncut.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, 4, 4);
    if (isActive()) {
        painter.fillPath(path, KitStyle::color(PaletteColor::c_yellow));
    } else {
        painter.setPen(QPen(KitStyle::color(PaletteColor::c_grayDE), 1));
        painter.drawPath(path);
    }
    if (isDown()) {
        painter.fillPath(path, KitStyle::ink(true));
    }
    KitStyle::drawText(painter, rect(), Qt::AlignCenter, _label, TextStyleName::f_12_black80);
}
