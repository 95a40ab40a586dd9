#include "common/utils/speech/recorder_stream.h"

#include "common/utils/logger/log.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <algorithm>
#include <cmath>

struct RecorderStream::Recording {
    quint64 id = 0;
    DataCallback callback;
    std::unique_ptr<ClockTimer> autoStop;
};

RecorderStream::RecorderStream(std::unique_ptr<AudioSource> source)
    : _source(source ? std::move(source) : std::make_unique<MicrophoneAudioSource>()) {
    QObject::connect(_source.get(), &AudioSource::chunk, _source.get(),
                     _life.bind([this](const QByteArray& data) { _deliver(data); }));
}

RecorderStream::~RecorderStream() {
    _recording.reset();
    _source->stop();
}

RecorderStream& RecorderStream::instance() {
    if (RecorderStream* registered = ServiceRegistry::instance().find<RecorderStream>()) {
        return *registered;
    }
    static RecorderStream microphone;
    return microphone;
}

QCoro::Task<bool> RecorderStream::_initRecorder() {
    if (_initialised) {
        co_return true;
    }
    const bool granted = co_await _life.guard(PermissionUtil::requestMicrophone());
    if (!granted) {
        co_return false;
    }
    // Audio focus and routing are the mobile systems' concern; the desktop opens its device at start.
    _initialised = true;
    co_return true;
}

QCoro::Task<bool> RecorderStream::start() {
    if (isRecording()) {
        co_await stop();
    }
    if (!co_await _life.guard(_initRecorder())) {
        co_return false;
    }
    if (isRecording()) {
        // Another start won while the permission was asked; this one takes over.
        co_await stop();
    }

    auto recording = std::make_unique<Recording>();
    recording->id = _nextRecordingId++;
    // Departure: the recording keeps the callback it started with, not the callback of the moment: that would end
    // a newer recognition with this recording's end.
    recording->callback = _dataCallback;
    _recording = std::move(recording);
    if (!_source->start()) {
        _recording.reset();
        co_return false;
    }

    const quint64 id = _recording->id;
    _recording->autoStop.reset(Clock::instance().createTimer());
    _recording->autoStop->setSingleShot(true);
    QObject::connect(_recording->autoStop.get(), &ClockTimer::timeout, _recording->autoStop.get(),
                     _life.bind([this, id] {
                         if (_recording && _recording->id == id) {
                             Log::d(QStringLiteral("recorder: stopped after %1 s").arg(autoStopMs / 1000));
                             startGuarded(stop(), QStringLiteral("RecorderStream auto-stop"));
                         }
                     }));
    _recording->autoStop->start(autoStopMs);
    co_return true;
}

QCoro::Task<void> RecorderStream::stop() {
    // Departure: nothing without a recording, not an end: a client whose audio ended would send its finish twice.
    if (!_recording) {
        co_return;
    }
    // What the source still holds belongs to this recording.
    _source->stop();
    if (!_recording) {
        co_return;  // a callback ended it meanwhile
    }
    const std::unique_ptr<Recording> ended = std::move(_recording);
    // This may run from the timer's own signal, so it goes later.
    ended->autoStop->stop();
    ended->autoStop.release()->deleteLater();
    if (ended->callback) {
        ended->callback(false, std::nullopt);
    }
}

void RecorderStream::_deliver(const QByteArray& data) {
    if (_recording && _recording->callback) {
        // The callback may stop the recording; keep it alive for the call.
        const DataCallback callback = _recording->callback;
        callback(true, data);
    }
}

double RecorderStream::volumeRate(const std::optional<QByteArray>& chunk) {
    if (!chunk || chunk->size() < 2) {
        return 0.0;
    }
    const qsizetype samples = chunk->size() / 2;
    const auto* bytes = reinterpret_cast<const uchar*>(chunk->constData());
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const int v = bytes[2 * i] + 256 * bytes[2 * i + 1];
        sum += v < 0x8000 ? v : 65536 - v;
    }
    const double mean = sum / 32767.0 / static_cast<double>(samples);
    if (mean <= 0) {
        return 0.0;
    }
    return std::clamp((20.0 * std::log10(mean) + 34.0) / 34.0, 0.0, 1.0);
}
