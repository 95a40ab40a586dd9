#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/speech/speech_service_settings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ClockTimer;
class QWebSocket;
class SignalLatch;

// The steps of one exchange with the speech service, in order (the progress tick compares by it).
enum class BaiduSpeechAsrState {
    none = 0,
    wsInited = 1,
    sendParam = 2,
    sendParamOK = 3,
    sendData = 4,
    sendDataOK = 5,
    sendFinish = 6,
    wsClosed = 8,
};
QB_ENUM_NAMES(BaiduSpeechAsrState, none, wsInited, sendParam, sendParamOK, sendData, sendDataOK, sendFinish, wsClosed)

struct BaiduSpeechAsrOptions {
    // None or empty: record from the microphone. Otherwise a PCM file to send ("assets/..." for one of
    // the application's assets, else a path).
    QString fileName{};
    int maxRecordSeonds = 60;
    // The remaining whole seconds, every 100 ms while the audio flows; it goes below zero when the
    // audio runs longer, and ending it then is the caller's decision.
    std::function<void(int)> onTimeProgress{};
};

// One recognition through the speech service's real-time web socket: a start frame with the
// credentials, the audio as binary frames (the microphone's chunks, or 5120-byte slices of a file),
// a finish frame 100 ms after the last audio, and the partial and final texts the service sends back
// collected into `text`. One instance serves one recognition.
//
// Callers: `startRecognition`, then (from the microphone) `stopRecording` when the user lets go, then
// `waitResult`.
class BaiduSpeechAsr : public QObject {
    Q_OBJECT
public:
    static constexpr int chunkLen = 5120;  // 160 ms of audio
    static constexpr int finishDelayMs = 100;
    static constexpr int tickMs = 100;
    static constexpr int waitPollMs = 100;
    static constexpr int waitPolls = 600;

    // `text` is the caller's; it must outlive this client.
    BaiduSpeechAsr(SpeechServiceSettings key, Rx<QString>& text, BaiduSpeechAsrOptions options = {},
                   QObject* parent = nullptr);
    ~BaiduSpeechAsr() override;

    bool isRecordingMode() const { return _options.fileName.isEmpty(); }

    // Opens the socket, sends the start frame and starts the audio. True once the audio flows (from
    // the microphone) or has all been handed to the socket (from a file). False, with nothing left
    // running, when the microphone may not be used, the service cannot be reached or there is no
    // audio to send.
    QCoro::Task<bool> startRecognition();
    // Ends the microphone's audio (which leads to the finish frame) and the progress tick.
    QCoro::Task<void> stopRecording();
    // Waits until the service has closed the socket, at most 600 x 100 ms (then closes it), and
    // gives the text.
    QCoro::Task<QString> waitResult();

    BaiduSpeechAsrState status() const { return _status; }
    // The level of the last audio chunk, 0 to 1.
    Rx<double>& volume() { return _volume; }

private:
    void _sendStartParams();
    QCoro::Task<bool> _sendAudioRecord();
    bool _sendAudioFile();
    void _sendingPCMData(bool more, const std::optional<QByteArray>& data);
    void _sendFinish();
    void _onMessage(const QString& message);
    void _onError();
    void _onClose();
    void _onTick();
    void _setStatus(BaiduSpeechAsrState status);
    void _setText(const QString& text);
    void _closeChannel();

    SpeechServiceSettings _key;
    QPointer<Rx<QString>> _text;
    BaiduSpeechAsrOptions _options;
    QString _committedText;
    std::unique_ptr<QWebSocket> _channel;
    // Settled once the socket's opening ended; `_opened` says how.
    std::shared_ptr<SignalLatch> _openLatch;
    bool _opened = false;
    BaiduSpeechAsrState _status = BaiduSpeechAsrState::none;
    qint64 _startTime = 0;
    Rx<double> _volume{0.0};
    std::unique_ptr<ClockTimer> _timer;
    bool _stopRequested = false;
    bool _recorderStarted = false;
    Lifetime _life;
};
