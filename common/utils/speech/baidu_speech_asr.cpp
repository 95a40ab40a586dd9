/*
 * Streams audio to the speech service over a web socket and collects the recognised text.
 * `startRecognition` opens the socket, sends the START frame and feeds audio from the shared
 * recorder or a file through `_sendingPCMData`; the end flag there schedules FINISH, and replies
 * arrive in `_onMessage`. `_status` guards the exchange: it blocks a second run and a second end
 * of audio, and stays at wsClosed once there. Failures and normal closing meet in `_onClose`,
 * which also wakes a start still waiting for the socket, and `waitResult` polls for that status.
 */
#include "common/utils/speech/baidu_speech_asr.h"

#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/signal_latch.h"
#include "common/utils/speech/baidu_asr_response.h"
#include "common/utils/speech/recorder_stream.h"

#include <QFile>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

qint64 nowMs() {
    return Clock::instance().now().toMSecsSinceEpoch();
}

// The waiter holds the latch, so a client destroyed meanwhile still wakes it; the waiter then
// finds its owner gone and stops.
QCoro::Task<void> waitOpenSettled(std::shared_ptr<SignalLatch> latch) {
    co_await latch->wait();
}

// The whole audio file, or none when it cannot be read.
std::optional<QByteArray> readAudioFile(const QString& fileName) {
    const QString path = isAssets(fileName) ? assetFilePath(fileName) : fileName;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Log::w(QStringLiteral("error: cannot read audio file ") + fileName);
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

BaiduSpeechAsr::BaiduSpeechAsr(SpeechServiceSettings key, Rx<QString>& text, BaiduSpeechAsrOptions options,
                               QObject* parent)
    : QObject(parent), _key(std::move(key)), _text(&text), _options(std::move(options)) {}

BaiduSpeechAsr::~BaiduSpeechAsr() {
    // A waiter wakes, finds its owner gone and stops; the socket goes without calling back here.
    _life.renew();
    if (_openLatch) {
        _openLatch->settle();
    }
    if (_channel) {
        _channel->disconnect(this);
        _channel->abort();
    }
    // The recorder is shared by the process, so a client that has already asked it to stop does
    // not ask again: that could end a recording started since by someone else.
    if (_recorderStarted && !_stopRequested) {
        // Its end no longer reaches this client.
        startGuarded(RecorderStream::instance().stop(), QStringLiteral("BaiduSpeechAsr destroyed"));
    }
}

QCoro::Task<bool> BaiduSpeechAsr::startRecognition() {
    const LifeToken life = _life.token();
    if (!co_await life.guard(PermissionUtil::requestMicrophone())) {
        co_return false;
    }
    // Checked after the permission question, where two calls can wait at the same time: nothing
    // suspends from here until the status becomes wsInited, so the second call finds the first
    // one's mark and is refused.
    if (_status != BaiduSpeechAsrState::none) {
        Log::w(QStringLiteral("a speech recognition runs only once"));
        co_return false;
    }
    _setText(QString());
    _committedText.clear();
    Log::d(QStringLiteral("begin"));

    const QUrl url = SpeechServiceSettingsExtension::recognitionUrl(_key, nowMs());
    Log::d(QStringLiteral("uri is ") + url.toString());
    // Made before the socket can signal, because the `connected` handler uses the latch without a
    // null check and `_onClose` wakes the waiter through it.
    _openLatch = std::make_shared<SignalLatch>();
    _opened = false;
    _channel = std::make_unique<QWebSocket>();
    connect(_channel.get(), &QWebSocket::connected, this, [this] {
        if (!_openLatch->isSettled()) {
            _opened = true;
            _openLatch->settle();
        }
    });
    connect(_channel.get(), &QWebSocket::textMessageReceived, this, &BaiduSpeechAsr::_onMessage);
    connect(_channel.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &BaiduSpeechAsr::_onError);
    connect(_channel.get(), &QWebSocket::disconnected, this, &BaiduSpeechAsr::_onClose);
    _setStatus(BaiduSpeechAsrState::wsInited);
    _channel->open(url);
    // If the latch was settled already inside `open`, this continues without waiting for a signal.
    // `_opened` alone is not enough below: the socket may connect and close again before this
    // coroutine resumes, which only the status shows.
    co_await life.guard(waitOpenSettled(_openLatch));
    // Departure: false when the socket did not open, not true: true would show the listening panel over a
    // recognition that hears nothing.
    if (!_opened || _status == BaiduSpeechAsrState::wsClosed) {
        co_return false;  // the failure is in the log and the socket is closed
    }

    _sendStartParams();
    _setStatus(BaiduSpeechAsrState::sendData);
    Log::d(QStringLiteral("sending data... isRecordingMode=") + boolText(isRecordingMode()));
    const bool flowing = isRecordingMode() ? co_await life.guard(_sendAudioRecord()) : _sendAudioFile();
    if (!flowing) {
        _closeChannel();
        co_return false;
    }

    _startTime = nowMs();
    // A stop that came during the start found no timer to stop, so none may be started now.
    if (!_stopRequested) {
        _timer.reset(Clock::instance().createTimer());
        connect(_timer.get(), &ClockTimer::timeout, this, &BaiduSpeechAsr::_onTick);
        _timer->start(tickMs);
    }
    co_return true;
}

void BaiduSpeechAsr::_sendStartParams() {
    _setStatus(BaiduSpeechAsrState::sendParam);
    nlohmann::ordered_json frame;
    frame["type"] = "START";
    // This reference points into `frame`, whose ordered object is stored as a vector: adding
    // another member to `frame` while `data` is in use could leave it dangling.
    auto& data = frame["data"];
    data["appid"] = _key.appId().toLongLong();
    data["appkey"] = _key.appKey().toStdString();
    data["dev_pid"] = 15372;
    data["cuid"] = "yourself_defined_user_id";
    // The rate the recorder delivers; a file is sent unconverted and unchecked, so its samples
    // must have this rate too.
    data["sample"] = 16000;
    data["format"] = "pcm";
    _channel->sendTextMessage(QString::fromStdString(frame.dump()));
    // The frame has been sent by now; the key is removed so that the log line does not show it.
    data.erase("appkey");
    Log::d(QStringLiteral("send START frame with params: ") + QString::fromStdString(frame.dump()));
    _setStatus(BaiduSpeechAsrState::sendParamOK);
}

QCoro::Task<bool> BaiduSpeechAsr::_sendAudioRecord() {
    if (_stopRequested) {
        // The user let go while the socket was opening: no recording, the audio ends at once.
        _sendingPCMData(false, std::nullopt);
        co_return true;
    }
    RecorderStream& recorder = RecorderStream::instance();
    // Must come before `start`, which copies the installed callback into the recording; one set
    // later would not get its chunks.
    recorder.setDataCallback(_life.bind([this](bool more, const std::optional<QByteArray>& chunk) {
        _sendingPCMData(more, chunk);
    }));
    if (!co_await _life.guard(recorder.start())) {
        Log::w(QStringLiteral("error: the recorder did not start"));
        co_return false;
    }
    _recorderStarted = true;
    // `stopRecording` leaves the recorder alone until `_recorderStarted` is set, so a stop
    // requested while `start` was pending is carried out here.
    if (_stopRequested) {
        co_await _life.guard(recorder.stop());
    }
    co_return true;
}

bool BaiduSpeechAsr::_sendAudioFile() {
    const std::optional<QByteArray> audio = readAudioFile(_options.fileName);
    if (!audio) {
        return false;
    }
    const qsizetype total = audio->size();
    Log::d(QStringLiteral("send_audio total=%1").arg(total));
    // The loop below would not run for an empty file, and without an end flag no FINISH would
    // follow.
    if (total == 0) {
        _sendingPCMData(false, std::nullopt);
        return true;
    }
    // The end flag travels with the last slice: 12000 bytes go as [0,5120), [5120,10240) and
    // [10240,12000), the last with `more` false, while 10240 bytes make two slices and no empty
    // third.
    for (qsizetype from = 0; from < total && _status != BaiduSpeechAsrState::sendFinish; from += chunkLen) {
        const qsizetype to = std::min<qsizetype>(from + chunkLen, total);
        Log::d(QStringLiteral("try to send audio length %1, from bytes [%2,%3)").arg(to - from).arg(from).arg(to));
        const bool more = to < total && _status != BaiduSpeechAsrState::sendFinish;
        _sendingPCMData(more, audio->mid(from, to - from));
    }
    return true;
}

void BaiduSpeechAsr::_sendingPCMData(bool more, const std::optional<QByteArray>& data) {
    if (_status == BaiduSpeechAsrState::sendDataOK || _status == BaiduSpeechAsrState::sendFinish) {
        // The audio has ended already (a late end signal of the recorder).
        return;
    }
    // Set before the closed check, so the level still follows the microphone after the socket has
    // gone; an end without a chunk brings it to 0.
    _volume.set(RecorderStream::volumeRate(data));
    if (_status == BaiduSpeechAsrState::wsClosed) {
        return;
    }
    if (data && !data->isEmpty()) {
        _channel->sendBinaryMessage(*data);
    }
    // The status changes before the delay starts, so a second end signal within those 100 ms
    // returns at the top and cannot schedule another FINISH.
    if (!more) {
        _setStatus(BaiduSpeechAsrState::sendDataOK);
        Clock::singleShot(finishDelayMs, this, [this] { _sendFinish(); });
    }
}

void BaiduSpeechAsr::_sendFinish() {
    // The socket may have closed during the delay.
    if (_status == BaiduSpeechAsrState::wsClosed) {
        return;
    }
    nlohmann::ordered_json frame;
    frame["type"] = "FINISH";
    _channel->sendTextMessage(QString::fromStdString(frame.dump()));
    Log::d(QStringLiteral("send FINISH frame"));
    _setStatus(BaiduSpeechAsrState::sendFinish);
}

QCoro::Task<void> BaiduSpeechAsr::stopRecording() {
    // Set first and never cleared: a start still waiting for the socket or the recorder reads it
    // on resuming and ends the audio itself.
    _stopRequested = true;
    if (_recorderStarted) {
        startGuarded(RecorderStream::instance().stop(), QStringLiteral("BaiduSpeechAsr stopRecording"));
    }
    if (_timer) {
        _timer->stop();
    }
    co_return;
}

QCoro::Task<QString> BaiduSpeechAsr::waitResult() {
    const LifeToken life = _life.token();
    for (int poll = 0; poll < waitPolls && _status != BaiduSpeechAsrState::wsClosed; ++poll) {
        co_await life.guard(Clock::delay(waitPollMs));
    }
    if (_status != BaiduSpeechAsrState::wsClosed) {
        Log::w(QStringLiteral("error: no end of the recognition after %1 s; closing").arg(waitPolls * waitPollMs / 1000));
        _closeChannel();
    }
    // Whatever text has arrived is given, also after an error or the forced close.
    co_return _text ? _text->value() : QString();
}

void BaiduSpeechAsr::_onMessage(const QString& message) {
    Log::d(QStringLiteral("Response: ") + message);
    const std::optional<BaiduAsrResponse> response = BaiduAsrResponseExtension::parse(message);
    if (!response) {
        return;
    }
    // True only when the error number is present, so the dereference below has a value. The text
    // collected so far stays as it is.
    if (BaiduAsrResponseExtension::isError(*response)) {
        Log::w(QStringLiteral("recognition failed: err_no=%1 err_msg=%2")
                   .arg(*response->errNo())
                   .arg(response->errMsg().value_or(QString())));
        return;
    }
    // A final text is appended for good, a partial one only shown behind the committed part, so
    // each partial replaces the one before: final "one ", partial "tw", partial "two" shows "one
    // ", "one tw", "one two".
    if (BaiduAsrResponseExtension::isFinText(*response)) {
        _committedText += response->result().value_or(QString());
        _setText(_committedText);
    } else if (BaiduAsrResponseExtension::isMidText(*response)) {
        _setText(_committedText + response->result().value_or(QString()));
    }
}

void BaiduSpeechAsr::_onError() {
    Log::w(QStringLiteral("error: ") + (_channel ? _channel->errorString() : QString()));
    _closeChannel();
}

void BaiduSpeechAsr::_onClose() {
    // `_closeChannel` calls this directly even if its `abort` has already led here through the
    // socket's signal; only the first call acts.
    if (_status == BaiduSpeechAsrState::wsClosed) {
        return;
    }
    Log::d(QStringLiteral("ws closed"));
    _setStatus(BaiduSpeechAsrState::wsClosed);
    if (_openLatch) {
        _openLatch->settle();
    }
}

void BaiduSpeechAsr::_closeChannel() {
    if (_channel) {
        _channel->abort();
    }
    // A socket that never opened may end without telling.
    _onClose();
}

void BaiduSpeechAsr::_onTick() {
    if (_status >= BaiduSpeechAsrState::sendFinish || !_options.onTimeProgress) {
        return;
    }
    // After 1950 ms the division gives 1, so 59 of 60 seconds remain; after 61200 ms the result is
    // -1.
    _options.onTimeProgress(_options.maxRecordSeonds - static_cast<int>((nowMs() - _startTime) / 1000));
}

void BaiduSpeechAsr::_setStatus(BaiduSpeechAsrState status) {
    // wsClosed is final: a step that still runs after the socket has gone cannot move the status
    // back and make `waitResult` miss the end.
    if (status == _status || _status == BaiduSpeechAsrState::wsClosed) {
        return;
    }
    Log::d(QStringLiteral("status: ") + enumText(status) + QStringLiteral(" <- ") + enumText(_status));
    _status = status;
}

void BaiduSpeechAsr::_setText(const QString& text) {
    if (_text) {
        _text->set(text);
    }
}
