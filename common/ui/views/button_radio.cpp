#include "common/ui/views/button_radio.h"

#include "common/ui/style/kit_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ButtonRadio::ButtonRadio(Rx<bool>& value, QString label, std::function<void()> onTap, bool inverted, QWidget* parent)
    : QWidget(parent), _value(value), _label(std::move(label)), _onTap(std::move(onTap)), _inverted(inverted) {
    setFixedSize(46, 24);
    setCursor(Qt::PointingHandCursor);
    // Only the chip redraws when the value changes.
    observeReactive(this, {&_value}, [this] { update(); });
}

bool ButtonRadio::isActive() const {
    return _value.value() != _inverted;
}

void ButtonRadio::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    update();
}

void ButtonRadio::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = _pressed && rect().contains(event->position().toPoint());
    _pressed = false;
    update();
    if (tapped && _onTap) {
        const auto onTap = _onTap;
        onTap();
    }
}

void ButtonRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, 4, 4);
    if (isActive()) {
        painter.fillPath(path, KitStyle::color(PaletteColor::c_yellow));
    } else {
        painter.setPen(QPen(KitStyle::color(PaletteColor::c_grayDE), 1));
        painter.drawPath(path);
    }
    if (_pressed) {
        painter.fillPath(path, KitStyle::ink(true));
    }
    KitStyle::drawText(painter, rect(), Qt::AlignCenter, _label, TextStyleName::f_12_black80);
}
