#pragma once

#include "common/utils/runtime/lifetime.h"
#include "common/utils/speech/audio_source.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ClockTimer;

// The application's one microphone stream: 16 kHz mono 16-bit PCM, each chunk handed as it arrives to
// the data callback with the more-data flag set, and one call with the flag cleared and no chunk when
// the recording ends. A recording stops itself after 60 seconds.
//
// A recording belongs to the callback installed when it started: its chunks and its end go there
// even when a later user has installed another callback meanwhile, and its 60-second stop ends that
// recording only.
class RecorderStream {
public:
    using DataCallback = std::function<void(bool more, const std::optional<QByteArray>& chunk)>;

    static constexpr int sampleRate = 16000;
    static constexpr int channelCount = 1;
    static constexpr int autoStopMs = 60000;

    // Records from `source`, or from the microphone without one.
    explicit RecorderStream(std::unique_ptr<AudioSource> source = nullptr);
    ~RecorderStream();
    RecorderStream(const RecorderStream&) = delete;
    RecorderStream& operator=(const RecorderStream&) = delete;

    // The RecorderStream registered in the ServiceRegistry (tests), else the process-wide microphone
    // stream, made on first use.
    static RecorderStream& instance();

    // Set by the user of the stream before `start`; kept after `stop`.
    void setDataCallback(DataCallback callback) { _dataCallback = std::move(callback); }

    // Stops a running recording first. False when the microphone may not be used or there is
    // nothing to record from.
    QCoro::Task<bool> start();
    // Ends the running recording and signals its end once; nothing when none runs.
    QCoro::Task<void> stop();
    bool isRecording() const { return _recording != nullptr; }

    // The level of a chunk from 0 to 1: the mean magnitude of its samples in decibels of full scale,
    // -34 dB and below giving 0 and full scale 1. No chunk or less than one sample gives 0.
    static double volumeRate(const std::optional<QByteArray>& chunk);

private:
    struct Recording;

    QCoro::Task<bool> _initRecorder();
    void _deliver(const QByteArray& data);

    std::unique_ptr<AudioSource> _source;
    DataCallback _dataCallback;
    bool _initialised = false;
    std::unique_ptr<Recording> _recording;
    quint64 _nextRecordingId = 1;
    Lifetime _life;
};
