/*
 * Paints the cross with the colour and pixel ratio read at each repaint; the 1-pixel offset
 * centres 18 in 20.
 */
#include "common/ui/views/image_close.h"

#include "common/ui/style/kit_pictures.h"
#include "common/ui/style/kit_style.h"

#include <QPainter>

ImageClose::ImageClose(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
}

void ImageClose::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap picture = KitPictures::pixmap(KitPicture::close, QSize(18, 18), KitStyle::color(PaletteColor::c_black80),
                                                devicePixelRatioF());
    painter.drawPixmap(1, 1, picture);
}
