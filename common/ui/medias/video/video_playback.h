#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

// The playback controller of one video file: opens it, plays, pauses and seeks, and hands out
// its pictures. The player views own one each and dispose of it when they close.
class VideoPlayback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts opening `source`; ends in `ready` or `failed`. With `firstFrame`, `ready` waits until
    // the first picture is there (a paused player then shows it).
    virtual void open(const QUrl& source, bool firstFrame) = 0;
    virtual bool isReady() const = 0;
    virtual bool isPlaying() const = 0;
    // Milliseconds.
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual QImage frame() const = 0;
    virtual void setMuted(bool muted) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;

Q_SIGNALS:
    void ready();
    void failed(const QString& error);
    void positionChanged(qint64 positionMs);
    void playingChanged(bool playing);
    void frameChanged();
};

// Makes the playback controllers: registered in the ServiceRegistry (tests use a scripted one),
// else Qt Multimedia's player.
struct VideoPlaybackFactory {
    std::function<std::unique_ptr<VideoPlayback>()> make;

    static std::unique_ptr<VideoPlayback> create();
};
