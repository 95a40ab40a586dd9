/*
 * Runs the speech client from start to result against a fake service on real loopback sockets.
 * Audio comes from a file or a replayed microphone, the service's answers flow back into the
 * shared reactive text, and the fixture records each change of that text while state changes are
 * read back from the log. Two kinds of time are in play: the client's timers move only with the
 * fake clock, while socket traffic needs the real event loop, so tests alternate between
 * clock.advance and waitFor. The usual order is start, stop recording, let the finish delay pass,
 * then wait for the result.
 */
#include "common/utils/logger/log.h"
#include "common/utils/permission/permission_backend.h"
#include "common/utils/speech/baidu_asr_response.h"
#include "common/utils/speech/baidu_speech_asr.h"
#include "common/utils/speech/recorder_stream.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "tests/common/utils/speech/fake_speech_service.h"
#include "tests/common/utils/speech/pcm_fixture.h"
#include "tests/common/utils/speech/replay_audio_source.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The log test searches for exactly this text, so it must stay distinctive enough not to turn up
// in a log line by chance.
const QString kAppKey = QStringLiteral("Zq7TestOnlyKey0000000042");

SpeechServiceSettings settingsFor(const QString& address) {
    return SpeechServiceSettings([&](SpeechServiceSettingsBuilder& b) {
        b.address() = address;
        b.appId() = QStringLiteral("12345678");
        b.appKey() = kAppKey;
    });
}

// Real socket traffic on the loopback; time of the client's own timers only moves with the fake clock.
bool waitFor(const std::function<bool()>& condition) {
    // Keeps the event loop turning for up to five real seconds and answers false on timeout, so
    // callers have to check the result.
    return QTest::qWaitFor(condition, 5000);
}

class BaiduSpeechAsrTest : public ::testing::Test {
protected:
    BaiduSpeechAsrTest() {
        // Connected before any client exists, so the clearing of the text at the start of a
        // recognition is recorded too, as the leading empty entry in texts.
        QObject::connect(&text, &RxBase::changed, [this] { texts << text.value(); });
    }

    // Every line the client logged, at every level.
    QStringList logLines() const { return logger->texts(); }

    // The state changes in the order they were logged ("wsInited <- none", ...).
    QStringList statusChanges() const {
        QStringList out;
        for (const QString& line : logLines()) {
            if (line.startsWith(QLatin1String("status: "))) {
                // Removes every occurrence of the enum prefix, so both the new and the old state
                // of a line are shortened.
                out << QString(line).remove(QStringLiteral("status: ")).remove(QStringLiteral("BaiduSpeechAsrState."));
            }
        }
        return out;
    }

    // Joins the audio without regard to where it was cut; binarySizes checks the cutting.
    QByteArray binaryAudio() const {
        QByteArray all;
        for (const auto& frame : service.frames) {
            if (frame.binary) {
                all += frame.data;
            }
        }
        return all;
    }

    std::vector<qsizetype> binarySizes() const {
        std::vector<qsizetype> sizes;
        for (const auto& frame : service.frames) {
            if (frame.binary) {
                sizes.push_back(frame.data.size());
            }
        }
        return sizes;
    }

    // Runs `task` while moving the fake clock on in steps of 100 ms; gives the fake time it took.
    template <typename T>
    qint64 runOnClock(QCoro::Task<T> task, std::optional<T>* result) {
        const qint64 begin = clock.elapsedMs();
        // Starts the task without blocking, so that the loop below can move the clock while the
        // task is waiting.
        const auto run = testing_support::startRun(std::move(task));
        // At most 2000 steps, 200 seconds of fake time: well above the client's 60-second limit,
        // yet a task that hangs still ends the loop. The time returned is a multiple of 100 ms,
        // with a step begun counting in full.
        for (int step = 0; !run->done && step < 2000; ++step) {
            clock.advance(100);
        }
        // An error is passed on first, since a task that threw has no result to hand over.
        if (run->error) {
            std::rethrow_exception(run->error);
        }
        EXPECT_TRUE(run->done);
        *result = std::move(run->result);
        return clock.elapsedMs() - begin;
    }

    // One whole recognition from the microphone, let go at once; gives the result.
    std::optional<QString> speakBriefly() {
        BaiduSpeechAsr asr(settingsFor(service.address()), text);
        EXPECT_TRUE(runTask(asr.startRecognition()));
        runTask(asr.stopRecording());
        // The FINISH frame goes out only after this delay, and the fake service needs that time to
        // pass before the result is awaited.
        clock.advance(BaiduSpeechAsr::finishDelayMs);
        std::optional<QString> result;
        runOnClock(asr.waitResult(), &result);
        return result;
    }

    // The declaration order matters: the clock is in place before the members below are built and
    // is destroyed after them.
    FakeClock clock;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    LogScope logs{true, logger};
    ScopedRecordingToast toasts;
    FakeSpeechService service;
    Rx<QString> text{QStringLiteral("earlier text")};
    QStringList texts;
    // 300 ms at 16,000 samples of two bytes a second, which is 32 bytes a millisecond: 9,600
    // bytes, or three chunks of 3,200, one every 100 ms.
    QByteArray microphoneAudio = pcm::silence(100) + pcm::tone(440, 12000, 200);  // 9,600 bytes
    // The recorder declared next takes ownership through its unique_ptr; this pointer only serves
    // to read the number of starts and is valid as long as the recorder lives.
    ReplayAudioSource* microphone = new ReplayAudioSource(microphoneAudio, 3200, 100);
    std::shared_ptr<RecorderStream> recorder = std::make_shared<RecorderStream>(std::unique_ptr<AudioSource>(microphone));
    ScopedService<RecorderStream> registeredRecorder{recorder};
};

TEST_F(BaiduSpeechAsrTest, FileIsSentInSlicesThenFinishAfter100msAndTextsAccumulate) {
    QTemporaryDir dir;
    const QByteArray audio = pcm::tone(440, 9000, 300) + pcm::silence(75);  // 12,000 bytes
    ASSERT_EQ(audio.size(), 12000);
    const QString path = dir.filePath(QStringLiteral("sample.pcm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(audio);
    file.close();

    // Each interim text replaces the one before, and a final text fixes its part. So A, AB and ABC
    // are the same stretch of speech, and D is added after it, which gives ABCD.
    service.answers = {FakeSpeechService::midText(QStringLiteral("A")), FakeSpeechService::midText(QStringLiteral("AB")),
                       FakeSpeechService::finText(QStringLiteral("ABC")), FakeSpeechService::midText(QStringLiteral("D"))};
    std::vector<int> progress;
    BaiduSpeechAsr asr(settingsFor(service.address()), text,
                       {.fileName = path, .onTimeProgress = [&](int s) { progress.push_back(s); }});
    EXPECT_FALSE(asr.isRecordingMode());
    // The request's sn is the clock's time in milliseconds. The fake clock stands still during the
    // start, so an exact comparison holds.
    const qint64 before = clock.now().toMSecsSinceEpoch();

    ASSERT_TRUE(runTask(asr.startRecognition()));
    // The start returns only when the whole file has been sent, so the state is already past
    // sendData.
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::sendDataOK);
    ASSERT_EQ(service.connections(), 1);
    EXPECT_EQ(service.requests[0].path(), QStringLiteral("/realtime_asr"));
    EXPECT_EQ(QUrlQuery(service.requests[0]).toString(), QStringLiteral("sn=%1").arg(before));

    // The finish frame goes 100 ms after the last slice.
    const QString finishLine = QStringLiteral("send FINISH frame");
    clock.advance(99);
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::sendDataOK);
    EXPECT_FALSE(logLines().contains(finishLine));
    clock.advance(1);
    EXPECT_TRUE(logLines().contains(finishLine));
    // The finish frame, the answers and the closing travel over the socket, so this step needs
    // real time and not the fake clock.
    ASSERT_TRUE(waitFor([&] { return asr.status() == BaiduSpeechAsrState::wsClosed; }));
    EXPECT_EQ(runTask(asr.waitResult()), QStringLiteral("ABCD"));

    // START, three slices of audio and FINISH.
    ASSERT_EQ(service.frames.size(), 5u);
    // Compared as text, so the order of the keys counts as well; the app id is set as a string but
    // goes out as a bare number.
    EXPECT_EQ(service.frames[0].text,
              QStringLiteral("{\"type\":\"START\",\"data\":{\"appid\":12345678,\"appkey\":\"%1\",\"dev_pid\":15372,"
                             "\"cuid\":\"yourself_defined_user_id\",\"sample\":16000,\"format\":\"pcm\"}}")
                  .arg(kAppKey));
    // 12,000 bytes in slices of 5,120: two full ones and a rest of 1,760.
    EXPECT_EQ(binarySizes(), (std::vector<qsizetype>{5120, 5120, 1760}));
    EXPECT_EQ(binaryAudio(), audio);
    EXPECT_EQ(service.frames[4].text, QStringLiteral("{\"type\":\"FINISH\"}"));

    EXPECT_EQ(texts, (QStringList{"", "A", "AB", "ABC", "ABCD"}));
    EXPECT_EQ(statusChanges(),
              (QStringList{"wsInited <- none", "sendParam <- wsInited", "sendParamOK <- sendParam",
                           "sendData <- sendParamOK", "sendDataOK <- sendData", "sendFinish <- sendDataOK",
                           "wsClosed <- sendFinish"}));
    // The audio had all gone before the first tick, so no countdown was reported.
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("send_audio total=12000")));
    EXPECT_TRUE(logLines().contains(QStringLiteral("try to send audio length 1760, from bytes [10240,12000)")));
}

TEST_F(BaiduSpeechAsrTest, MicrophoneChunksStreamWithCountdownUntilStopped) {
    service.answers = {FakeSpeechService::midText(QStringLiteral("午饭")),
                       FakeSpeechService::finText(QStringLiteral("午饭三十元"))};
    std::vector<int> progress;
    BaiduSpeechAsr asr(settingsFor(service.address()), text,
                       {.maxRecordSeonds = 30, .onTimeProgress = [&](int s) { progress.push_back(s); }});
    ASSERT_TRUE(asr.isRecordingMode());
    ASSERT_TRUE(runTask(asr.startRecognition()));
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::sendData);
    EXPECT_TRUE(recorder->isRecording());

    // Three chunks of 3,200 bytes arrive in the first 300 ms; ticks count down from 30.
    clock.advance(1500);
    // The START frame plus three chunks; the clock has run ahead, but the frames still have to
    // cross the socket.
    ASSERT_TRUE(waitFor([&] { return service.frames.size() == 4; }));
    EXPECT_EQ(binarySizes(), (std::vector<qsizetype>{3200, 3200, 3200}));
    EXPECT_EQ(binaryAudio(), microphoneAudio);
    // A tick every 100 ms gives 15 in 1500 ms. The nine before the first full second report 30,
    // and the six from 1000 ms on report 29.
    ASSERT_EQ(progress.size(), 15u);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 30), 9);
    EXPECT_EQ(progress.back(), 29);
    EXPECT_GT(asr.volume().value(), 0.0);

    // Stopping ends the audio and the ticks at once, but the connection stays open for the delayed
    // FINISH frame and the last answers.
    runTask(asr.stopRecording());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(asr.volume().value(), 0.0);
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::sendDataOK);
    clock.advance(99);
    EXPECT_FALSE(logLines().contains(QStringLiteral("send FINISH frame")));
    clock.advance(1);
    EXPECT_TRUE(logLines().contains(QStringLiteral("send FINISH frame")));
    // Another 100 ms have passed since the stop without a sixteenth tick.
    EXPECT_EQ(progress.size(), 15u);

    std::optional<QString> result;
    runOnClock(asr.waitResult(), &result);
    EXPECT_EQ(result, QStringLiteral("午饭三十元"));
    EXPECT_EQ(service.frames.back().text, QStringLiteral("{\"type\":\"FINISH\"}"));
    EXPECT_EQ(texts, (QStringList{"", "午饭", "午饭三十元"}));

    // A late end signal (the recorder's own stop) changes nothing.
    clock.advance(RecorderStream::autoStopMs);
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::wsClosed);
    // Still START, three chunks and FINISH: the late signal has not caused a second FINISH.
    EXPECT_EQ(service.frames.size(), 5u);
}

TEST_F(BaiduSpeechAsrTest, ServiceThatNeverClosesIsClosedAfterSixtySeconds) {
    service.answers = {FakeSpeechService::midText(QStringLiteral("还在"))};
    // The service answers but keeps the socket open, so only the client's own time limit can end
    // the wait.
    service.closeAfterAnswers = false;
    BaiduSpeechAsr asr(settingsFor(service.address()), text);
    ASSERT_TRUE(runTask(asr.startRecognition()));
    runTask(asr.stopRecording());
    clock.advance(100);
    ASSERT_TRUE(waitFor([&] { return texts.contains(QStringLiteral("还在")); }));
    EXPECT_EQ(service.openConnections(), 1);

    std::optional<QString> result;
    const qint64 waited = runOnClock(asr.waitResult(), &result);
    // Counted from the call to waitResult, not from the stop: the 100 ms advanced before are not
    // part of it.
    EXPECT_EQ(waited, 60000);
    // An interim text that was not followed by a final one still counts as the result.
    EXPECT_EQ(result, QStringLiteral("还在"));
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::wsClosed);
    EXPECT_TRUE(waitFor([&] { return service.openConnections() == 0; }));
}

TEST_F(BaiduSpeechAsrTest, BadOrFailedMessagesAreLoggedAndIgnoredWithoutAToast) {
    service.answers = {
        QStringLiteral("not json"),
        QStringLiteral("[1,2]"),
        QStringLiteral("{\"type\":5,\"result\":\"x\"}"),
        QStringLiteral("{\"type\":\"MID_TEXT\",\"result\":[\"x\"]}"),
        QStringLiteral("{\"type\":\"MID_TEXT\",\"result\":\"y\",\"err_no\":\"0\"}"),
        QStringLiteral("{\"err_no\":-3005,\"err_msg\":\"speech quality error.\",\"type\":\"FIN_TEXT\",\"result\":\"z\"}"),
        QStringLiteral("{\"type\":\"HEARTBEAT\",\"result\":\"h\"}"),
        QStringLiteral("{\"type\":\"FIN_TEXT\"}"),
        FakeSpeechService::finText(QStringLiteral("好")),
    };
    // Only the last message adds text. The result z is dropped because its message carries an
    // error number, and a final message without a result adds nothing.
    EXPECT_EQ(speakBriefly(), QStringLiteral("好"));
    EXPECT_EQ(texts, (QStringList{"", "好"}));
    const QStringList warnings = logger->texts(LogLevel::warning);
    // The five are the broken JSON, the array, the numeric type, the result given as a list and
    // the error number given as a string. An unknown type such as HEARTBEAT is passed over without
    // this warning.
    EXPECT_EQ(warnings.filter(QStringLiteral("speech message ignored")).size(), 5) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.filter(QStringLiteral("recognition failed: err_no=-3005 err_msg=speech quality error.")).size(), 1);
    EXPECT_TRUE(logger->texts(LogLevel::error).isEmpty());
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(BaiduSpeechAsrTest, KeyAppearsInNoLog) {
    service.answers = {FakeSpeechService::finText(QStringLiteral("ok"))};
    EXPECT_EQ(speakBriefly(), QStringLiteral("ok"));
    // The settings are logged on purpose, so their text form is part of the search as well.
    Log::d(settingsFor(service.address()).toString());
    // Shows that the key really was sent; without this the empty search below would prove nothing.
    ASSERT_TRUE(service.frames[0].text.contains(kAppKey));
    const QStringList everything = logLines() + LogScope::lines();
    // In the logged copy dev_pid follows straight after appid, so the key is left out of the line
    // while the frame itself carries it.
    EXPECT_EQ(logLines().filter(QStringLiteral("send START frame with params: {\"type\":\"START\",\"data\":{\"appid\":12345678,"
                                               "\"dev_pid\":15372,")).size(), 1);
    EXPECT_TRUE(everything.filter(kAppKey).isEmpty()) << everything.filter(kAppKey).join('\n').toStdString();
}

TEST_F(BaiduSpeechAsrTest, UnreachableServiceOrRefusedMicrophoneStartsNothing) {
    QString closedAddress;
    {
        // A service that has come and gone leaves an address on which nothing listens any more.
        FakeSpeechService gone;
        closedAddress = gone.address();
    }
    {
        BaiduSpeechAsr asr(settingsFor(closedAddress), text);
        EXPECT_FALSE(runTask(asr.startRecognition()));
        EXPECT_EQ(asr.status(), BaiduSpeechAsrState::wsClosed);
        // The connection is opened before the microphone, so a failed connection records nothing.
        EXPECT_EQ(microphone->starts, 0);
        // After a failed start the wait comes back at once with no text instead of hanging.
        EXPECT_EQ(runTask(asr.waitResult()), QString());
        EXPECT_FALSE(logger->texts(LogLevel::warning).filter(QRegularExpression(QStringLiteral("^error: "))).isEmpty());
    }

    OsScope android("android");
    auto backend = std::make_shared<FakePermissionBackend>();
    backend->answers = {{PermissionKind::microphone, PermissionStatus::denied}};
    ScopedService<PermissionBackend> permissions(backend);
    // The permission is asked before anything else is touched: on refusal the old text stays, the
    // state remains none and no socket is opened.
    text.set(QStringLiteral("kept"));
    BaiduSpeechAsr asr(settingsFor(service.address()), text);
    EXPECT_FALSE(runTask(asr.startRecognition()));
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::none);
    EXPECT_EQ(text.value(), QStringLiteral("kept"));
    // Gives a connection opened by mistake time to reach the service before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(service.connections(), 0);
}

TEST_F(BaiduSpeechAsrTest, LettingGoWhileConnectingRecordsNothingAndStillFinishes) {
    service.answers = {FakeSpeechService::finText(QString())};
    BaiduSpeechAsr asr(settingsFor(service.address()), text);
    // Left suspended on purpose while the socket opens; runTask would not return until the start
    // was complete and there would be no moment to let go.
    const auto starting = testing_support::startRun(asr.startRecognition());
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::wsInited);
    runTask(asr.stopRecording());
    ASSERT_TRUE(waitFor([&] { return starting->done; }));
    // Letting go early is not a failure: the start still reports true, skips the microphone and
    // goes on to the finish.
    EXPECT_TRUE(starting->result.value_or(false));
    EXPECT_EQ(microphone->starts, 0);
    EXPECT_EQ(asr.status(), BaiduSpeechAsrState::sendDataOK);
    clock.advance(100);
    ASSERT_TRUE(waitFor([&] { return asr.status() == BaiduSpeechAsrState::wsClosed; }));
    EXPECT_EQ(binarySizes(), std::vector<qsizetype>{});
}

TEST_F(BaiduSpeechAsrTest, DestroyingTheClientClosesItsSocketAndStopsItsRecording) {
    auto asr = std::make_unique<BaiduSpeechAsr>(settingsFor(service.address()), text);
    ASSERT_TRUE(runTask(asr->startRecognition()));
    ASSERT_TRUE(waitFor([&] { return service.openConnections() == 1; }));
    EXPECT_TRUE(recorder->isRecording());
    // The recording stops within the destructor, but the service learns of the closed socket only
    // through the event loop, hence the wait further down.
    asr.reset();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(waitFor([&] { return service.openConnections() == 0; }));

    // Destroyed while the socket is still opening: the start ends quietly instead of hanging.
    auto opening = std::make_unique<BaiduSpeechAsr>(settingsFor(service.address()), text);
    const auto starting = testing_support::startRun(opening->startRecognition());
    opening.reset();
    ASSERT_TRUE(waitFor([&] { return starting->done; }));
    EXPECT_FALSE(starting->result.has_value());
    // This start was not launched through the guarded zone, so its LifetimeEnded is kept in the
    // run and can be inspected here.
    ASSERT_TRUE(starting->error);
    EXPECT_THROW(std::rethrow_exception(starting->error), LifetimeEnded);
}

TEST(BaiduAsrResponseTest, ReadsTypedFieldsOnly) {
    const auto mid = BaiduAsrResponseExtension::parse(FakeSpeechService::midText(QStringLiteral("A")));
    ASSERT_TRUE(mid);
    EXPECT_TRUE(BaiduAsrResponseExtension::isMidText(*mid));
    EXPECT_FALSE(BaiduAsrResponseExtension::isFinText(*mid));
    EXPECT_EQ(mid->result(), QStringLiteral("A"));
    // An unknown field is ignored and a missing result reads as empty; neither makes the message
    // invalid.
    const auto fin = BaiduAsrResponseExtension::parse(QStringLiteral("{\"type\":\"FIN_TEXT\",\"extra\":{\"a\":1}}"));
    ASSERT_TRUE(fin);
    EXPECT_TRUE(BaiduAsrResponseExtension::isFinText(*fin));
    EXPECT_FALSE(fin->result().has_value());
    // A known field of the wrong type rejects the whole message, even when nothing else is in it:
    // a fraction for log_id here, a number for sn below.
    EXPECT_FALSE(BaiduAsrResponseExtension::parse(QStringLiteral("{\"log_id\":1.5}")));
    EXPECT_FALSE(BaiduAsrResponseExtension::parse(QStringLiteral("{\"sn\":7}")));
}

}  // namespace
