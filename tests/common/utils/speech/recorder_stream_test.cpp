/*
 * Drives RecorderStream with a replayed buffer in place of a microphone and a fake clock in place
 * of real time. Advancing the clock fires the source's timer, whose chunks pass through the
 * recorder to the callback of a Received, which tallies sizes, bytes and end signals. The tests
 * then compare those tallies with the source's own start and stop counts. The last test needs no
 * recording: it feeds single chunks to volumeRate and checks the level against a formula.
 */
#include "common/utils/permission/permission_backend.h"
#include "common/utils/speech/recorder_stream.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "tests/common/utils/speech/pcm_fixture.h"
#include "tests/common/utils/speech/replay_audio_source.h"
#include "tests/support/fake_clock.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// What one user of the stream received.
struct Received {
    std::vector<qsizetype> chunks;
    QByteArray audio;
    int ends = 0;

    RecorderStream::DataCallback callback() {
        // The callback captures this object by pointer, so the Received must outlive any recording
        // that reports to it.
        return [this](bool more, const std::optional<QByteArray>& chunk) {
            if (more) {
                EXPECT_TRUE(chunk.has_value());
                chunks.push_back(chunk->size());
                audio += *chunk;
            } else {
                EXPECT_FALSE(chunk.has_value());
                ++ends;
            }
        };
    }
};

class RecorderStreamTest : public ::testing::Test {
protected:
    FakeClock clock;
    QByteArray audio = pcm::tone(440, 8000, 300) + pcm::silence(100) + QByteArray(400, '\x01');  // 13,200 bytes
    // The recorder below takes ownership through its unique_ptr; this raw pointer stays only to
    // read the counters and set availability. It must be declared before the recorder, whose
    // initializer uses it.
    ReplayAudioSource* source = new ReplayAudioSource(audio, 3200, 100);
    std::shared_ptr<RecorderStream> recorder = std::make_shared<RecorderStream>(std::unique_ptr<AudioSource>(source));
    ScopedService<RecorderStream> registered{recorder};
};

TEST_F(RecorderStreamTest, ChunksAsDeliveredThenOneEndSignal) {
    EXPECT_EQ(&RecorderStream::instance(), recorder.get());
    Received user;
    recorder->setDataCallback(user.callback());
    ASSERT_TRUE(runTask(recorder->start()));
    EXPECT_TRUE(recorder->isRecording());

    clock.advance(500);
    // At one chunk per 100 ms, 500 ms gives five: four of 3,200 bytes make 12,800, and the last
    // carries the remaining 400 of 13,200.
    EXPECT_EQ(user.chunks, (std::vector<qsizetype>{3200, 3200, 3200, 3200, 400}));
    EXPECT_EQ(user.audio, audio);
    // Running out of audio is not an end; the signal comes from stop().
    EXPECT_EQ(user.ends, 0);

    runTask(recorder->stop());
    // A second stop must neither signal another end nor stop the source again.
    runTask(recorder->stop());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(user.ends, 1);
    EXPECT_EQ(source->stops, 1);

    // The callback stays for the next start, and the 60-second stop of the ended recording is gone.
    clock.advance(RecorderStream::autoStopMs);
    EXPECT_EQ(user.ends, 1);
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(RecorderStreamTest, StartWhileRecordingEndsTheRunningRecordingFirst) {
    Received first;
    Received second;
    recorder->setDataCallback(first.callback());
    ASSERT_TRUE(runTask(recorder->start()));
    // Two intervals pass, so the first user gets two chunks before the restart.
    clock.advance(200);

    recorder->setDataCallback(second.callback());
    ASSERT_TRUE(runTask(recorder->start()));
    // The first recording's end goes to its own user, not to the one who started the second.
    EXPECT_EQ(first.ends, 1);
    EXPECT_EQ(second.ends, 0);
    EXPECT_EQ(source->starts, 2);
    EXPECT_EQ(source->stops, 1);

    // The chunk at 300 ms belongs to the second recording alone: the first user stays at two
    // chunks.
    clock.advance(100);
    EXPECT_EQ(first.chunks.size(), 2u);
    EXPECT_EQ(second.chunks, std::vector<qsizetype>{3200});
    runTask(recorder->stop());
    EXPECT_EQ(first.ends, 1);
    EXPECT_EQ(second.ends, 1);
}

TEST_F(RecorderStreamTest, SixtySecondStopBelongsToItsOwnRecording) {
    Received user;
    recorder->setDataCallback(user.callback());

    // Alone, a recording stops itself at 60 s, once.
    ASSERT_TRUE(runTask(recorder->start()));
    // One millisecond short of the limit the recording must still run, which pins the stop to the
    // exact mark.
    clock.advance(RecorderStream::autoStopMs - 1);
    EXPECT_TRUE(recorder->isRecording());
    clock.advance(1);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(user.ends, 1);

    // A recording stopped at 10 s, then a second one from 30 s: the first one's 60 s mark leaves the
    // second alone, which stops at its own 60 s.
    ASSERT_TRUE(runTask(recorder->start()));
    clock.advance(10000);
    runTask(recorder->stop());
    EXPECT_EQ(user.ends, 2);
    clock.advance(20000);
    ASSERT_TRUE(runTask(recorder->start()));
    // The second recording is now 30 s old, and 60 s have passed since the first one began. A
    // timer left over from the first would end the second here.
    clock.advance(30000);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(user.ends, 2);
    // The remaining 30 s bring the second recording to its own limit.
    clock.advance(RecorderStream::autoStopMs - 30000);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(user.ends, 3);
    clock.advance(RecorderStream::autoStopMs);
    EXPECT_EQ(user.ends, 3);
}

TEST_F(RecorderStreamTest, RefusedMicrophoneOrNoInputRecordsNothing) {
    Received user;
    recorder->setDataCallback(user.callback());
    {
        // Under the android scope the start asks for the microphone, and the denied answer makes
        // it fail.
        OsScope android("android");
        auto backend = std::make_shared<FakePermissionBackend>();
        backend->answers = {{PermissionKind::microphone, PermissionStatus::denied}};
        ScopedService<PermissionBackend> permissions(backend);
        EXPECT_FALSE(runTask(recorder->start()));
        EXPECT_EQ(backend->requested, std::vector<PermissionKind>{PermissionKind::microphone});
    }
    // Outside that scope the source itself refuses, so start() has to pass on its failure.
    source->available = false;
    EXPECT_FALSE(runTask(recorder->start()));
    EXPECT_FALSE(recorder->isRecording());
    // A failed start must leave no automatic stop behind, and stopping afterwards must not signal
    // an end that had no beginning.
    clock.advance(RecorderStream::autoStopMs);
    runTask(recorder->stop());
    EXPECT_TRUE(user.chunks.empty());
    EXPECT_EQ(user.ends, 0);
}

TEST(RecorderStreamVolume, LevelInDecibelsOfFullScale) {
    // Maps -34 dB to 0 and 0 dB to 1, in a straight line between. It does not clamp, so the cases
    // below that range state 0 themselves.
    const auto level = [](double meanFraction) { return (20 * std::log10(meanFraction) + 34) / 34; };
    // A 440 Hz tone whose mean magnitude is a tenth of full scale (-20 dB): peak = 0.1 x 32767 x pi / 2.
    const QByteArray minus20dB = pcm::tone(440, 0.1 * 32767 * std::numbers::pi / 2, 1000);
    struct Case {
        const char* name;
        std::optional<QByteArray> chunk;
        double expected;
        double tolerance;
    };
    // A tolerance of 0 asks for an exact result. The -40 dB row would come out as -6 / 34 and must
    // be held at 0. In the "00 80" row the lowest sample, -32768, counts with magnitude 32768 and
    // is averaged with a zero sample. The tone has a wider tolerance because its samples are
    // rounded and its mean is only close to the ideal one.
    const std::vector<Case> cases{
        {"no chunk", std::nullopt, 0, 0},
        {"empty", QByteArray(), 0, 0},
        {"one byte", QByteArray(1, '\x7F'), 0, 0},
        {"silence", pcm::silence(100), 0, 0},
        {"full scale", pcm::constant(32767, 160), 1, 1e-12},
        {"full scale negative", pcm::constant(-32767, 160), 1, 1e-12},
        {"half of full scale", pcm::constant(32767, 1) + pcm::constant(0, 1), level(0.5), 1e-12},
        {"00 80 is 32768", QByteArray("\x00\x80\x00\x00", 4), level(32768.0 / 32767 / 2), 1e-12},
        {"-40 dB", pcm::constant(32767, 1) + pcm::constant(0, 99), 0, 0},
        {"-20 dB tone", minus20dB, level(0.1), 0.005},
        {"odd byte ignored", pcm::constant(32767, 2) + QByteArray(1, '\0'), 1, 1e-12},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RecorderStream::volumeRate(c.chunk), c.expected, c.tolerance) << c.name;
    }
    // Checks the helper itself against numbers worked out by hand: half of full scale is -6.02 dB,
    // so 27.98 / 34 = 0.823.
    EXPECT_NEAR(level(0.5), 0.823, 0.001);
    EXPECT_NEAR(level(0.1), 14.0 / 34, 1e-12);
}

}  // namespace
