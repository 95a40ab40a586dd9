#pragma once

#include "common/ui/medias/video/video_playback.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// Playback on Qt Multimedia: a media player drawing into a video sink (no native window, so it
// works on every desktop and off screen), with sound when the machine has an output.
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
    void _becomeReady();
    void _fail(const QString& error);

    QMediaPlayer* _player;
    QVideoSink* _sink;
    QAudioOutput* _audio = nullptr;
    QImage _frame;
    bool _ready = false;
    bool _failed = false;
    bool _waitForFrame = false;
    bool _priming = false;
    bool _muted = false;
};
