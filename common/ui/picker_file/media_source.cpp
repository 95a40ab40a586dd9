#include "common/ui/picker_file/media_source.h"

#include "common/ui/style/kit_style.h"
#include "common/utils/platform_import/platform_util.h"

QList<std::pair<MediaSource, MediaSourceItem>> getMediaSourceItems(bool withVideo) {
    QList<std::pair<MediaSource, MediaSourceItem>> items;
    if (PlatformUtil::isNativeMobile()) {
        items.append({MediaSource::cameraImage,
                      {zhEn(QStringLiteral("拍照"), QStringLiteral("Camera")), KitGlyph::camera_alt}});
        if (withVideo) {
            items.append({MediaSource::cameraVideo, {QStringLiteral("拍摄视频"), KitGlyph::camera_alt}});
        }
    }
    items.append({MediaSource::filePicker,
                  {zhEn(QStringLiteral("从手机相册选择"), QStringLiteral("Select from gallery")),
                   KitGlyph::picture_in_picture_alt}});
    return items;
}
