/*
 * Draws a widget into an off-screen pixmap, has ImageUtil save the image and shows a toast when
 * that succeeds.
 */
#include "common/ui/medias/image_widgets/widget_image.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/image_util.h"
#include "common/ui/toast/toast_utils.h"

#include <QPixmap>

QCoro::Task<bool> WidgetImage::save(QPointer<QWidget> boundary, QString fileName, double pixelRatio) {
    if (!boundary) {
        co_return false;
    }
    const double ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    QPixmap pixmap(boundary->size() * ratio);
    // Set before rendering, so the widget still draws in its own units: 100 x 50 at ratio 2 fills
    // 200 x 100 pixels.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    boundary->render(&pixmap);
    const bool saved = co_await ImageUtil::saveRenderedImage(pixmap.toImage(), fileName);
    if (saved) {
        ToastUtils::toast(KitText::pictureSaved.text());
    }
    co_return saved;
}
