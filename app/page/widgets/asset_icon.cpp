/*
 * Fills in the options of a UrlImage and fixes its size to a square.
 */
#include "app/page/widgets/asset_icon.h"

#include "common/ui/medias/image_view/url_image.h"

UrlImage* tintedAssetIcon(const QString& url, int side, const QColor& colour, QWidget* parent, bool darken) {
    UrlImageOptions options;
    options.url = url;
    // Only the refusal is written, so otherwise the option keeps its own default.
    if (!darken) {
        options.darkenMode = false;
    }
    options.width = side;
    options.height = side;
    options.color = colour;
    auto* icon = new UrlImage(options, parent);
    icon->setFixedSize(side, side);
    return icon;
}
