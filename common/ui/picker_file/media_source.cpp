/*
 * Builds the source list afresh on each call, camera entries first and the file selection dialog
 * last, so it is never empty.
 */
#include "common/ui/picker_file/media_source.h"

#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/platform_import/platform_util.h"

QList<std::pair<MediaSource, MediaSourceItem>> getMediaSourceItems(bool withVideo) {
    QList<std::pair<MediaSource, MediaSourceItem>> items;
    // On a phone the list has three entries with withVideo and two without; elsewhere the flag
    // changes nothing.
    if (PlatformUtil::isNativeMobile()) {
        items.append({MediaSource::cameraImage,
                      {KitText::mediaCamera.text(), KitGlyph::camera_alt}});
        if (withVideo) {
            items.append({MediaSource::cameraVideo, {KitText::mediaVideo.text(), KitGlyph::camera_alt}});
        }
    }
    items.append({MediaSource::filePicker,
                  {KitText::mediaGallery.text(),
                   KitGlyph::picture_in_picture_alt}});
    return items;
}
