#pragma once

#include "common/ui/style/kit_icons.h"

#include <QList>
#include <QString>

#include <utility>

// Where picked media come from.
enum class MediaSource {
    cameraImage,  // a photo from the camera (Android, iOS)
    cameraVideo,  // a video from the camera (Android, iOS, when videos are wanted)
    filePicker,   // the file selection dialog
    videoPicker,  // one video from the gallery (never offered in the source list)
};

struct MediaSourceItem {
    QString label;
    KitGlyph icon;
};

// The sources offered, in order: the camera ones only on Android and iOS, so the desktop has the file
// selection dialog alone. Labels in the current language ("拍摄视频" is Chinese in both).
QList<std::pair<MediaSource, MediaSourceItem>> getMediaSourceItems(bool withVideo);
