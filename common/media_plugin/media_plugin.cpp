// Video playback, the microphone and the key click on Qt Multimedia, behind the plain interfaces of
// common/utils/media_backend. Errors go back as values and events: the application logs them.

#include "common/utils/media_backend/media_backend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <memory>

namespace {

// Qt Multimedia picks its backend once, at its first use: FFmpeg decodes the common formats without
// further plugins. A choice made in the environment stays.
std::unique_ptr<QMediaPlayer> makePlayer() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    return std::make_unique<QMediaPlayer>();
}

// A media player drawing into a video sink (no native window, so it works on every desktop and off
// screen), with sound when the machine has an output.
class QtVideo final : public media_backend::Video {
public:
    explicit QtVideo(media_backend::VideoEvents events)
        : _events(std::move(events)), _player(makePlayer()), _sink(std::make_unique<QVideoSink>()) {
        _player->setVideoSink(_sink.get());
        if (!QMediaDevices::defaultAudioOutput().isNull()) {
            _audio = std::make_unique<QAudioOutput>();
            _player->setAudioOutput(_audio.get());
        }
        QObject::connect(_sink.get(), &QVideoSink::videoFrameChanged, &_context, [this](const QVideoFrame& frame) {
            _onFrame(frame);
        });
        QObject::connect(_player.get(), &QMediaPlayer::mediaStatusChanged, &_context,
                         [this](QMediaPlayer::MediaStatus status) { _onStatus(status); });
        QObject::connect(_player.get(), &QMediaPlayer::errorOccurred, &_context,
                         [this](QMediaPlayer::Error, const QString& text) {
                             _fail(text.isEmpty() ? QStringLiteral("playback error") : text);
                         });
        QObject::connect(_player.get(), &QMediaPlayer::positionChanged, &_context, [this](qint64 position) {
            if (!_priming && _events.positionChanged) {
                _events.positionChanged(position);
            }
        });
        QObject::connect(_player.get(), &QMediaPlayer::playbackStateChanged, &_context,
                         [this](QMediaPlayer::PlaybackState) {
                             if (!_priming && _events.playingChanged) {
                                 _events.playingChanged(isPlaying());
                             }
                         });
    }

    ~QtVideo() override {
        // No event reaches an owner that is going away.
        QObject::disconnect(_player.get(), nullptr, &_context, nullptr);
        QObject::disconnect(_sink.get(), nullptr, &_context, nullptr);
        _player->stop();
    }

    void open(const QUrl& source, bool firstFrame) override {
        _waitForFrame = firstFrame;
        _player->setSource(source);
    }
    bool isPlaying() const override {
        return !_priming && _player->playbackState() == QMediaPlayer::PlayingState;
    }
    qint64 position() const override { return _player->position(); }
    qint64 duration() const override { return _player->duration(); }
    void setMuted(bool muted) override {
        _muted = muted;
        if (_audio && !_priming) {
            _audio->setMuted(muted);
        }
    }
    void play() override { _player->play(); }
    void pause() override { _player->pause(); }
    void seek(qint64 positionMs) override {
        const qint64 length = _player->duration();
        _player->setPosition(length > 0 ? std::min(positionMs, length) : positionMs);
    }

private:
    void _onFrame(const QVideoFrame& frame) {
        if (!frame.isValid()) {
            return;
        }
        const QImage picture = frame.toImage();
        if (_priming) {
            // The first picture is there: back to the start, paused, with the sound as it was.
            _priming = false;
            _player->pause();
            _player->setPosition(0);
            if (_audio) {
                _audio->setMuted(_muted);
            }
            _becomeReady();
        }
        if (_events.frameChanged) {
            _events.frameChanged(picture);
        }
    }

    void _onStatus(QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
            if (_ready || _priming) {
                break;
            }
            if (_waitForFrame && !_hadFrame() && _player->hasVideo()) {
                _priming = true;
                if (_audio) {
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
    }

    bool _hadFrame() const { return _sink->videoFrame().isValid(); }

    void _becomeReady() {
        if (_ready || _failed) {
            return;
        }
        _ready = true;
        if (_events.ready) {
            _events.ready();
        }
    }

    void _fail(const QString& error) {
        if (_failed) {
            return;
        }
        _failed = true;
        _priming = false;
        if (_events.failed) {
            _events.failed(error);
        }
    }

    media_backend::VideoEvents _events;
    QObject _context;  // the receiver of the player's signals: gone with this object
    std::unique_ptr<QMediaPlayer> _player;
    std::unique_ptr<QVideoSink> _sink;
    std::unique_ptr<QAudioOutput> _audio;
    bool _ready = false;
    bool _failed = false;
    bool _waitForFrame = false;
    bool _priming = false;
    bool _muted = false;
};

class QtMicrophone final : public media_backend::Microphone {
public:
    explicit QtMicrophone(media_backend::ChunkHandler chunk) : _chunk(std::move(chunk)) {}
    ~QtMicrophone() override {
        if (_source) {
            QObject::disconnect(_device, nullptr, &_context, nullptr);
            _source->stop();
        }
    }

    QString start() override {
        if (isRecording()) {
            return {};
        }
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            return QStringLiteral("no audio input");
        }
        // Qt's 16-bit samples are in the machine's byte order, which is little-endian on every target.
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            return QStringLiteral("%1 cannot record 16 kHz mono 16-bit audio").arg(device.description());
        }
        _source = std::make_unique<QAudioSource>(device, format);
        _device = _source->start();
        if (_device == nullptr || _source->error() != QAudio::NoError) {
            const QString error = QStringLiteral("%1 did not start (error %2)")
                                      .arg(device.description())
                                      .arg(static_cast<int>(_source->error()));
            _source.reset();
            _device = nullptr;
            return error;
        }
        QObject::connect(_device, &QIODevice::readyRead, &_context, [this] { _readAvailable(); });
        return {};
    }

    void stop() override {
        if (!_source) {
            return;
        }
        _readAvailable();
        QObject::disconnect(_device, nullptr, &_context, nullptr);
        _source->stop();
        _source.reset();
        _device = nullptr;
    }

    bool isRecording() const override { return _source != nullptr; }

private:
    void _readAvailable() {
        if (_device == nullptr) {
            return;
        }
        const QByteArray data = _device->readAll();
        if (!data.isEmpty() && _chunk) {
            _chunk(data);
        }
    }

    media_backend::ChunkHandler _chunk;
    QObject _context;
    std::unique_ptr<QAudioSource> _source;
    QIODevice* _device = nullptr;
};

// The click of click.wav (12 ms, built into this library) on the default output at the time it is
// made. A machine without an audio output (a server, an offscreen test) gets silence.
class QtClick final : public media_backend::Click {
public:
    QtClick() : _effect(std::make_unique<QSoundEffect>(QMediaDevices::defaultAudioOutput())) {
        // The first click comes while the sound still loads: it sounds once the sound is there.
        QObject::connect(_effect.get(), &QSoundEffect::statusChanged, &_context, [this] {
            if (_waiting && isLoaded()) {
                _waiting = false;
                _effect->play();
            }
        });
        _effect->setSource(QUrl(QStringLiteral("qrc:/media_plugin/click.wav")));
        _effect->setVolume(0.6F);
    }

    bool play() override {
        if (_effect->audioDevice().isNull() || _effect->status() == QSoundEffect::Error) {
            return false;
        }
        if (!isLoaded()) {
            _waiting = true;
            return true;
        }
        // A click while the last one still sounds starts it again rather than queueing it.
        _effect->stop();
        _effect->play();
        return true;
    }

    bool isLoaded() const override { return _effect->status() == QSoundEffect::Ready; }

private:
    QObject _context;
    std::unique_ptr<QSoundEffect> _effect;
    bool _waiting = false;
};

std::unique_ptr<media_backend::Video> makeVideo(media_backend::VideoEvents events) {
    return std::make_unique<QtVideo>(std::move(events));
}

std::unique_ptr<media_backend::Microphone> makeMicrophone(media_backend::ChunkHandler chunk) {
    return std::make_unique<QtMicrophone>(std::move(chunk));
}

std::unique_ptr<media_backend::Click> makeClick() {
    return std::make_unique<QtClick>();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const media_backend::Api* qb_media_backend_api() {
    static const media_backend::Api table{media_backend::kApiVersion, &makeVideo, &makeMicrophone, &makeClick};
    return &table;
}
