/*
 * Replaces real video playback with an object that plays nothing: calls from the player are
 * recorded in plain fields, and the test raises the signals a real backend would raise. While the
 * scope object lives, its registered factory supplies these controllers to whatever asks for one.
 */
#pragma once

#include "common/ui/medias/video/video_playback.h"
#include "common/utils/runtime/service_registry.h"

#include <QImage>
#include <QUrl>

#include <memory>
#include <vector>

namespace mediatest {

// A playback controller the test drives by hand.
class ScriptedPlayback : public VideoPlayback {
public:
    void open(const QUrl& source, bool firstFrame) override {
        opened = source;
        wantedFirstFrame = firstFrame;
    }
    bool isReady() const override { return readyNow; }
    bool isPlaying() const override { return playing; }
    qint64 position() const override { return positionMs; }
    qint64 duration() const override { return 120000; }
    QImage frame() const override { return picture; }
    void setMuted(bool on) override { muted = on; }
    void play() override {
        ++plays;
        playing = true;
        Q_EMIT playingChanged(true);
    }
    void pause() override {
        playing = false;
        Q_EMIT playingChanged(false);
    }
    void seek(qint64 ms) override {
        positionMs = ms;
        Q_EMIT positionChanged(ms);
    }

    // Ready, with a 160 x 90 picture of `colour`.
    void becomeReady(QColor colour = Qt::darkCyan) {
        // The fields are set before the signals go out, so a slot that asks for readiness or the
        // frame already sees the new values.
        readyNow = true;
        picture = QImage(QSize(160, 90), QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        Q_EMIT ready();
        Q_EMIT frameChanged();
    }

    QUrl opened;
    bool wantedFirstFrame = false;
    bool readyNow = false;
    bool playing = false;
    bool muted = false;
    int plays = 0;
    qint64 positionMs = 0;
    QImage picture;
};

// Registers a factory of scripted controllers for the scope; `made` lists them in order.
class ScriptedPlaybackScope {
public:
    ScriptedPlaybackScope()
        : _scope(std::make_shared<VideoPlaybackFactory>(VideoPlaybackFactory{[this] {
              // The caller of the factory owns the controller; the list keeps a bare pointer,
              // usable only while that owner lives.
              auto playback = std::make_unique<ScriptedPlayback>();
              made.push_back(playback.get());
              return std::unique_ptr<VideoPlayback>(std::move(playback));
          }})) {}

    std::vector<ScriptedPlayback*> made;

private:
    // Declared after the list, so the factory, which captures this object, is unregistered before
    // the list goes away.
    ScopedService<VideoPlaybackFactory> _scope;
};

}  // namespace mediatest
