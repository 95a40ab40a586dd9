/*
 * Sorts a file into image, video or audio by looking up its lower-cased extension in three fixed
 * lists; an empty extension, or one still carrying its dot such as ".png", matches none of them.
 */
#include "common/utils/media/file_extensions.h"

#include <initializer_list>

namespace {
bool isOneOf(const QString& ext, std::initializer_list<const char16_t*> list) {
    if (ext.isEmpty()) {
        return false;
    }
    const QString lower = ext.toLower();
    for (const char16_t* item : list) {
        if (lower == QStringView(item)) {
            return true;
        }
    }
    return false;
}
}  // namespace

bool isImageExt(const QString& ext) {
    return isOneOf(ext, {u"jpg", u"jpeg", u"png", u"bmp", u"gif"});
}

bool isVideoExt(const QString& ext) {
    return isOneOf(ext, {u"avi", u"flv", u"mkv", u"mov", u"mp4", u"mpeg", u"webm", u"wmv"});
}

bool isAudioExt(const QString& ext) {
    return isOneOf(ext, {u"aac", u"midi", u"mp3", u"ogg", u"wav"});
}
