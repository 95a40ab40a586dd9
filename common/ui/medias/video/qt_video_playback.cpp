/*
 * Adapts a video object made by the media plugin to the VideoPlayback interface. The constructor
 * asks the plugin for one and turns its callbacks into signals, keeping the ready flag and the
 * latest frame here for the getters, while the other calls are passed on to the object. Without
 * the plugin _video stays null: position and duration give 0, the commands do nothing, and open
 * reports a failure.
 */
#include "common/ui/medias/video/qt_video_playback.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QTimer>

std::unique_ptr<VideoPlayback> VideoPlaybackFactory::create() {
    // A registered factory counts only when its make function is set; an empty one falls through
    // to the Qt player.
    if (const auto* factory = ServiceRegistry::instance().find<VideoPlaybackFactory>(); factory != nullptr && factory->make) {
        return factory->make();
    }
    return std::make_unique<QtVideoPlayback>();
}

QtVideoPlayback::QtVideoPlayback() {
    const media_backend::Api* media = media_backend::api();
    if (media == nullptr) {
        return;
    }
    media_backend::VideoEvents events;
    events.ready = [this] {
        // Stored before the signal goes out, as is the frame further down, so a slot that asks
        // isReady or frame already gets the new value.
        _ready = true;
        Q_EMIT ready();
    };
    events.failed = [this](const QString& error) {
        Log::w(QStringLiteral("video: %1").arg(error));
        Q_EMIT failed(error);
    };
    events.positionChanged = [this](qint64 position) { Q_EMIT positionChanged(position); };
    events.playingChanged = [this](bool playing) { Q_EMIT playingChanged(playing); };
    events.frameChanged = [this](const QImage& frame) {
        _frame = frame;
        Q_EMIT frameChanged();
    };
    _video = media->makeVideo(std::move(events));
}

QtVideoPlayback::~QtVideoPlayback() = default;

void QtVideoPlayback::open(const QUrl& source, bool firstFrame) {
    if (_video) {
        _video->open(source, firstFrame);
        return;
    }
    // Like any other failure: after the caller has connected, never inside its call.
    QTimer::singleShot(0, this, [this] { Q_EMIT failed(QStringLiteral("no video playback on this machine")); });
}

bool QtVideoPlayback::isPlaying() const {
    return _video && _video->isPlaying();
}

qint64 QtVideoPlayback::position() const {
    return _video ? _video->position() : 0;
}

qint64 QtVideoPlayback::duration() const {
    return _video ? _video->duration() : 0;
}

void QtVideoPlayback::setMuted(bool muted) {
    if (_video) {
        _video->setMuted(muted);
    }
}

void QtVideoPlayback::play() {
    if (_video) {
        _video->play();
    }
}

void QtVideoPlayback::pause() {
    if (_video) {
        _video->pause();
    }
}

void QtVideoPlayback::seek(qint64 positionMs) {
    if (_video) {
        _video->seek(positionMs);
    }
}
