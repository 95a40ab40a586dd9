#include "common/ui/medias/video/qt_video_playback.h"

#include "common/utils/runtime/service_registry.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

std::unique_ptr<VideoPlayback> VideoPlaybackFactory::create() {
    if (const auto* factory = ServiceRegistry::instance().find<VideoPlaybackFactory>(); factory != nullptr && factory->make) {
        return factory->make();
    }
    return std::make_unique<QtVideoPlayback>();
}

namespace {

// Qt Multimedia picks its backend once, at its first use: FFmpeg decodes the common formats without
// further plugins. A choice made in the environment stays.
QMediaPlayer* makePlayer(QObject* parent) {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    return new QMediaPlayer(parent);
}

}  // namespace

QtVideoPlayback::QtVideoPlayback() : _player(makePlayer(this)), _sink(new QVideoSink(this)) {
    _player->setVideoSink(_sink);
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        _audio = new QAudioOutput(this);
        _player->setAudioOutput(_audio);
    }
    connect(_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid()) {
            return;
        }
        _frame = frame.toImage();
        if (_priming) {
            // The first picture is there: back to the start, paused, with the sound as it was.
            _priming = false;
            _player->pause();
            _player->setPosition(0);
            if (_audio != nullptr) {
                _audio->setMuted(_muted);
            }
            _becomeReady();
        }
        Q_EMIT frameChanged();
    });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
            if (_ready || _priming) {
                break;
            }
            if (_waitForFrame && _frame.isNull() && _player->hasVideo()) {
                _priming = true;
                if (_audio != nullptr) {
                    _audio->setMuted(true);
                }
                _player->play();
            } else {
                _becomeReady();
            }
            break;
        case QMediaPlayer::EndOfMedia:
            if (_priming) {
                _priming = false;
                _becomeReady();
            }
            break;
        case QMediaPlayer::InvalidMedia:
            _fail(_player->errorString().isEmpty() ? QStringLiteral("invalid media") : _player->errorString());
            break;
        default:
            break;
        }
    });
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        _fail(text.isEmpty() ? QStringLiteral("playback error") : text);
    });
    connect(_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!_priming) {
            Q_EMIT positionChanged(position);
        }
    });
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState) {
        if (!_priming) {
            Q_EMIT playingChanged(isPlaying());
        }
    });
}

QtVideoPlayback::~QtVideoPlayback() {
    _player->stop();
}

void QtVideoPlayback::open(const QUrl& source, bool firstFrame) {
    _waitForFrame = firstFrame;
    _player->setSource(source);
}

bool QtVideoPlayback::isPlaying() const {
    return !_priming && _player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 QtVideoPlayback::position() const {
    return _player->position();
}

qint64 QtVideoPlayback::duration() const {
    return _player->duration();
}

void QtVideoPlayback::setMuted(bool muted) {
    _muted = muted;
    if (_audio != nullptr && !_priming) {
        _audio->setMuted(muted);
    }
}

void QtVideoPlayback::play() {
    _player->play();
}

void QtVideoPlayback::pause() {
    _player->pause();
}

void QtVideoPlayback::seek(qint64 positionMs) {
    const qint64 length = _player->duration();
    _player->setPosition(length > 0 ? std::min(positionMs, length) : positionMs);
}

void QtVideoPlayback::_becomeReady() {
    if (_ready || _failed) {
        return;
    }
    _ready = true;
    Q_EMIT ready();
}

void QtVideoPlayback::_fail(const QString& error) {
    if (_failed) {
        return;
    }
    _failed = true;
    _priming = false;
    Q_EMIT failed(error);
}
