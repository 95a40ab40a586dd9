/*
 * Opens the gallery on a one-item list; the task ends without waiting for it to close.
 */
#include "common/ui/medias/gallery/image_gallery_util.h"

#include "common/ui/medias/gallery/image_gallery.h"

QCoro::Task<void> ImageGalleryUtil::showGallery(QString urlOrPath) {
    ImageItemList items;
    items.add(std::make_shared<ImageItem>(urlOrPath, std::nullopt, QString()));
    gotoImageGallery(items, 0, false);
    co_return;
}
