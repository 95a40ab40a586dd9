/*
 * Paints a tinted close picture over a round ink that shows while the button is hovered or
 * pressed, and runs the given action on each click.
 */
#include "common/ui/text_editor/sharp_close_button.h"

#include "common/ui/style/kit_pictures.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"

#include <QPainter>

SharpCloseButton::SharpCloseButton(PaletteColor color, std::function<void()> onTap, int size, QWidget* parent)
    : QAbstractButton(parent), _color(color), _size(size) {
    // Relies on _size being set already: a size of 25 gives a button of 35 x 35.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(KitText::close.text());
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) {
            onTap();
        }
    });
}

void SharpCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::ink(isDown()));
        painter.drawEllipse(rect());
    }
    // The offset of 5 is half of the 10 that sizeHint adds, which centres the picture.
    painter.drawPixmap(5, 5, KitPictures::pixmap(KitPicture::close, QSize(_size, _size), KitStyle::color(_color),
                                                 devicePixelRatioF()));
}
