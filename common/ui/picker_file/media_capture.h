#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The camera and gallery capture of phones: a photo, a recorded video, one video from the gallery.
// The desktop has none of them (its source list never offers them); a phone build, or a test,
// registers its own in the ServiceRegistry.
class MediaCapture {
public:
    virtual ~MediaCapture() = default;

    static MediaCapture& current();

    // The captured file's path; empty when nothing was taken.
    virtual QCoro::Task<QString> takePhoto() = 0;
    virtual QCoro::Task<QString> recordVideo(std::optional<std::chrono::seconds> maxDuration) = 0;
    virtual QCoro::Task<QString> pickGalleryVideo() = 0;
};

// Capture that is not there: every call gives nothing and says so in the log.
class UnavailableMediaCapture : public MediaCapture {
public:
    QCoro::Task<QString> takePhoto() override;
    QCoro::Task<QString> recordVideo(std::optional<std::chrono::seconds> maxDuration) override;
    QCoro::Task<QString> pickGalleryVideo() override;
};
