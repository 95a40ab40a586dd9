#pragma once

#include "common/ui/medias/video/video_playback.h"
#include "common/utils/media_backend/media_backend.h"

#include <memory>

// Playback on Qt Multimedia, which lives in the media plugin: a media player drawing into a video
// sink (no native window, so it works on every desktop and off screen), with sound when the machine
// has an output. Without the plugin, `open` fails.
class QtVideoPlayback : public VideoPlayback {
    Q_OBJECT
public:
    QtVideoPlayback();
    ~QtVideoPlayback() override;

    void open(const QUrl& source, bool firstFrame) override;
    bool isReady() const override { return _ready; }
    bool isPlaying() const override;
    qint64 position() const override;
    qint64 duration() const override;
    QImage frame() const override { return _frame; }
    void setMuted(bool muted) override;

    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;

private:
    std::unique_ptr<media_backend::Video> _video;
    QImage _frame;
    bool _ready = false;
};
