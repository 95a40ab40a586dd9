#pragma once

#include "common/utils/runtime/clock.h"
#include "common/utils/speech/audio_source.h"

#include <memory>

// An audio source that plays a buffer back in chunks of `chunkBytes`, one every `intervalMs` of the
// clock, like a microphone would; once the buffer is used up it delivers nothing more until stopped.
class ReplayAudioSource : public AudioSource {
public:
    ReplayAudioSource(QByteArray audio, int chunkBytes, int intervalMs)
        : _audio(std::move(audio)), _chunkBytes(chunkBytes), _intervalMs(intervalMs) {}

    bool start() override {
        ++starts;
        if (!available) {
            return false;
        }
        _offset = 0;
        _timer.reset(Clock::instance().createTimer());
        connect(_timer.get(), &ClockTimer::timeout, this, [this] {
            if (_offset < _audio.size()) {
                const QByteArray next = _audio.mid(_offset, _chunkBytes);
                _offset += next.size();
                Q_EMIT chunk(next);
            }
        });
        _timer->start(_intervalMs);
        return true;
    }
    void stop() override {
        ++stops;
        _timer.reset();
    }
    bool isRecording() const override { return _timer != nullptr; }

    bool available = true;
    int starts = 0;
    int stops = 0;

private:
    QByteArray _audio;
    int _chunkBytes;
    int _intervalMs;
    qsizetype _offset = 0;
    std::unique_ptr<ClockTimer> _timer;
};
