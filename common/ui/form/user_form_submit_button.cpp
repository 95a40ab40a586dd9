/*
 * Draws a pill-shaped form button and keeps its fill in step with a reactive flag that the caller
 * owns. The constructor wires the click and the repaint; after that a change of the flag only
 * schedules paintEvent, which reads the flag afresh. The flag is held by reference, so it must
 * outlive the button.
 */
#include "common/ui/form/user_form_submit_button.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"

#include <QPainter>
#include <QPainterPath>

UserFormSubmitButton::UserFormSubmitButton(Rx<bool>& active, QString label, std::function<void()> onPressed,
                                           int height, std::optional<int> width, QWidget* parent)
    : QAbstractButton(parent), _active(active), _height(height), _width(width) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    // Half the height, capped at 25: a height of 40 gives 20, a height of 60 gives 25. paintEvent
    // computes the same radius, and the focus ring fits the drawn pill only while the two agree.
    FocusRing::setShape(this, std::min(25.0, height / 2.0));
    if (width) {
        setFixedWidth(*width);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) {
            onPressed();
        }
    });
    // Only the button redraws when its look changes.
    observeReactive(this, {&_active}, [this] { update(); });
}

void UserFormSubmitButton::setWidth(int width) {
    _width = width;
    setFixedWidth(width);
    updateGeometry();
}

QSize UserFormSubmitButton::sizeHint() const {
    // The label is measured in the font paintEvent draws it with, plus 25 on each side; a fixed
    // width replaces the sum.
    const QFontMetrics metrics(KitStyle::text(TextStyleName::f_b_17_black80).font());
    return {_width.value_or(metrics.horizontalAdvance(text()) + 2 * 25), _height};
}

void UserFormSubmitButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LayerStyles& layers = KitStyle::layers();
    const double radius = std::min(25.0, height() / 2.0);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    QLinearGradient gradient = _active.value() ? layers.l_gd1_yellow() : layers.l_gd2_yellow();
    painter.fillPath(path, gradient);
    if (isDown()) {
        painter.fillPath(path, KitStyle::ink(true));
    }
    KitStyle::drawText(painter, rect(), Qt::AlignCenter, text(), TextStyleName::f_b_17_black80);
}
