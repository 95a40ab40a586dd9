/*
 * Hands out the registered capture, or a fallback whose calls log a warning and finish without
 * waiting for anything.
 */
#include "common/ui/picker_file/media_capture.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

MediaCapture& MediaCapture::current() {
    static UnavailableMediaCapture none;
    return ServiceRegistry::instance().findOr<MediaCapture>(none);
}

QCoro::Task<QString> UnavailableMediaCapture::takePhoto() {
    Log::w(QStringLiteral("media capture: this platform has no camera capture"));
    // An empty path, not an exception, reports the lack of a camera, so callers handle it just
    // like a capture where nothing was taken.
    co_return QString();
}

QCoro::Task<QString> UnavailableMediaCapture::recordVideo(std::optional<std::chrono::seconds>) {
    Log::w(QStringLiteral("media capture: this platform has no video capture"));
    co_return QString();
}

QCoro::Task<QString> UnavailableMediaCapture::pickGalleryVideo() {
    Log::w(QStringLiteral("media capture: this platform has no gallery video picker"));
    co_return QString();
}
