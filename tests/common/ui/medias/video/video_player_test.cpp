/*
 * Checks the video player and the media thumbnail, first against scripted controllers and then
 * against real playback of a generated clip. The scripted cases show a widget, fetch its
 * controller from the factory's list and raise signals by hand, so state, buttons and log lines
 * can be checked without decoding anything. The real cases need the ffmpeg program and the
 * matching Qt backend, and are skipped without them; they wait for states with a time limit
 * because loading is asynchronous. Read grants for local files are shared static state, so both
 * fixtures clear them around each test.
 */
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/medias/video/media_thumb_image.h"
#include "common/ui/medias/video/qt_video_playback.h"
#include "common/ui/medias/video/video_player.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/common/ui/medias/scripted_playback.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// Fixture for the scripted cases. The clip holds plain text, which is enough because no scripted
// controller reads it. Read access is not granted here: a test that wants its local file opened
// has to grant it itself, and one case relies on the grant being absent.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalFileAccess::reset();
        ASSERT_TRUE(dir.isValid());
        video = QDir(dir.path()).filePath(QStringLiteral("clip.mp4"));
        ASSERT_TRUE(writeFile(video, QByteArrayLiteral("not really a video")));
    }
    void TearDown() override { LocalFileAccess::reset(); }

    // The display name is the last part of the path, while the full path is passed on as given;
    // nothing checks that the file exists.
    SelectedFile file(const QString& path) { return SelectedFile(QFileInfo(path).fileName(), {.fullPath = path}); }

    ScriptedPlaybackScope playbacks;
    // A reference into the scope above, so it must stay declared after it.
    std::vector<ScriptedPlayback*>& made = playbacks.made;
    QTemporaryDir dir;
    QString video;
};

TEST(VideoPositionTest, PositionReadsMinutesAndSecondsWithoutLeadingZeros) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "0:0"}, {5000, "0:5"}, {58000, "0:58"}, {61500, "1:1"}, {65000, "1:5"}, {68000, "1:8"},
                 {600999, "10:0"}, {-10, "0:0"}};
    // Milliseconds are cut off, not rounded: 61500 is 61 whole seconds and reads 1:1, and 600999
    // still reads 10:0. A negative position reads as zero.
    for (const auto& c : cases) {
        EXPECT_EQ(VideoPlayer2Win::formatPosition(c.ms), QString::fromLatin1(c.text)) << c.ms;
    }
}

TEST_F(VideoPlayerTest, AutoPlayStartsOnceAndTheUsersPauseStays) {
    LocalFileAccess::grantRead(video);
    VideoPlayer2Win player(file(video));
    // Construction alone makes no controller; it appears once the player is shown.
    EXPECT_EQ(player.playback(), nullptr);
    player.resize(320, 240);
    player.show();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->opened, QUrl::fromLocalFile(QFileInfo(video).absoluteFilePath()));
    // A player that starts by itself needs no first still picture and keeps its sound, the
    // opposite of the thumbnail player tested further down.
    EXPECT_FALSE(made[0]->wantedFirstFrame);
    EXPECT_FALSE(made[0]->muted);
    made[0]->becomeReady();
    EXPECT_EQ(player.state(), VideoPlayer2Win::State::ready);
    EXPECT_EQ(made[0]->plays, 1);

    // The player is running after the automatic start, so this toggle pauses it.
    player.togglePlay();
    EXPECT_FALSE(made[0]->playing);
    // Repaints, a second show and another ready signal do not start it again.
    player.repaint();
    player.hide();
    player.show();
    Q_EMIT made[0]->ready();
    EXPECT_FALSE(made[0]->playing);
    EXPECT_EQ(made[0]->plays, 1);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(VideoPlayerTest, ControlRowShowsThePositionAndForwardJumpsTenSeconds) {
    LocalFileAccess::grantRead(video);
    VideoPlayer2Win player(file(video), QStringLiteral("video_player_key_3"));
    EXPECT_EQ(player.objectName(), QStringLiteral("video_player_key_3"));
    player.resize(320, 240);
    player.show();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(player.controlRow(), nullptr);
    EXPECT_FALSE(player.controlRow()->isVisible());
    made[0]->becomeReady();
    EXPECT_TRUE(player.controlRow()->isVisible());
    EXPECT_EQ(player.playButton()->text(), QStringLiteral("Play"));
    EXPECT_EQ(player.pauseButton()->text(), QStringLiteral("Pause"));
    EXPECT_EQ(player.forwardButton()->text(), QStringLiteral("Forward"));
    // The row lies over the bottom edge of the picture (160 x 90 fitted into 320 x 240).
    EXPECT_EQ(player.controlRow()->geometry().bottom(), 120 + 90 - 1);

    made[0]->seek(58000);
    EXPECT_EQ(player.positionLabel()->text(), QStringLiteral("0:58"));
    QTest::mouseClick(player.forwardButton(), Qt::LeftButton);
    // 58000 plus ten seconds is 68000, which the label reads as 1:8. The scripted seek reports the
    // new position at once, so no waiting is needed.
    EXPECT_EQ(made[0]->positionMs, 68000);
    EXPECT_EQ(player.positionLabel()->text(), QStringLiteral("1:8"));
    QTest::mouseClick(player.pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(made[0]->playing);
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    EXPECT_TRUE(made[0]->playing);
    QTest::mouseClick(player.toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(made[0]->playing);

    QImage shot = player.grab().toImage();
    shot.save(QDir(outputFolder()).filePath(QStringLiteral("video_player_controls.png")));
    EXPECT_EQ(shot.pixelColor(160, 100), QColor(Qt::darkCyan));
}

TEST_F(VideoPlayerTest, ABadFileLeavesAnEmptyBoxAndALogLineWithoutAToast) {
    ScopedRecordingToast toasts;
    auto logger = std::make_shared<RecordingLogger>();
    LogScope log(true, logger);
    LocalFileAccess::grantRead(video);
    VideoPlayer2Win player(file(video));
    player.show();
    ASSERT_EQ(made.size(), 1u);
    // The failure arrives before any ready signal, as for a file that cannot be opened at all.
    Q_EMIT made[0]->failed(QStringLiteral("could not open"));
    EXPECT_EQ(player.state(), VideoPlayer2Win::State::failed);
    EXPECT_FALSE(player.controlRow()->isVisible());
    EXPECT_EQ(player.sizeHint(), QSize(1, 1));
    EXPECT_TRUE(toasts->shown.empty());
    // One line for one failure: the error of the opening.
    EXPECT_FALSE(logger->texts().contains(QStringLiteral("video file load failed")));
    EXPECT_TRUE(logger->texts().contains(QStringLiteral("controller.initialize() error occurs: could not open")));
}

TEST_F(VideoPlayerTest, NoControllerWithoutAPathOrForAPathNotPickedInThisRun) {
    // Without a path there is nothing to open and the state stays none. The next player has a path
    // but no read grant, and that counts as a failure; neither of them asks the factory for a
    // controller.
    VideoPlayer2Win none(SelectedFile(QStringLiteral("x.mp4")));
    none.show();
    EXPECT_EQ(none.playback(), nullptr);
    EXPECT_EQ(none.state(), VideoPlayer2Win::State::none);

    VideoPlayer2Win foreign(file(video));
    foreign.show();
    EXPECT_EQ(foreign.playback(), nullptr);
    EXPECT_EQ(foreign.state(), VideoPlayer2Win::State::failed);

    // A web address needs no read grant. With both trailing flags false, becoming ready does not
    // start playback and no control row is built.
    VideoPlayer2Win web(file(QStringLiteral("https://media.example/v/clip.mp4?token=secret")), {}, false, false);
    web.show();
    // The two players above made no controller, so the first entry belongs to this one.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->opened.host(), QStringLiteral("media.example"));
    // A paused thumbnail player asks for the first picture and plays without sound.
    EXPECT_TRUE(made[0]->wantedFirstFrame);
    EXPECT_TRUE(made[0]->muted);
    made[0]->becomeReady();
    EXPECT_EQ(made[0]->plays, 0);
    EXPECT_EQ(web.controlRow(), nullptr);
}

TEST_F(VideoPlayerTest, ThumbnailsTakeTheirPictureFromTheRightFile) {
    AssetsScope assets;
    ASSERT_TRUE(assets.write(QStringLiteral("assets/images/video_icon.png"), pngBytes(solidImage(QSize(30, 30), Qt::black))));
    ASSERT_TRUE(assets.write(QStringLiteral("assets/images/logo.png"), pngBytes(solidImage(QSize(30, 30), Qt::green))));
    const QString photo = QDir(dir.path()).filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(writeFile(photo, pngBytes(solidImage(QSize(60, 60), Qt::red))));
    // Only the photo and the clip are granted. The logo below is reached by its asset path, and
    // the PDF is neither written nor granted, since only its name is needed to tell that it is no
    // video.
    LocalFileAccess::grantRead(photo);
    LocalFileAccess::grantRead(video);

    // A picture thumbnail of a video: the picture under the white icon, no player.
    MediaThumbImage pictureOfVideo(file(photo), file(video));
    EXPECT_TRUE(pictureOfVideo.isVideo());
    ASSERT_TRUE(pictureOfVideo.pictureSource().has_value());
    EXPECT_EQ(pictureOfVideo.pictureSource()->fullPath(), photo);
    EXPECT_EQ(pictureOfVideo.player(), nullptr);
    ASSERT_NE(pictureOfVideo.videoIcon(), nullptr);
    // The icon file written above is black, so a white centre shows that the icon is recoloured
    // when rendered.
    EXPECT_EQ(pictureOfVideo.videoIcon()->renderedImage().pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(pictureOfVideo.size(), QSize(40, 40));
    {
        // The icon is a picture of the image view: the dark theme darkens its white to 0.8.
        AppTheme dark{materialColors().front(), ThemeMode::dark};
        ScopedService<AppTheme> registered{&dark};
        MediaThumbImage inTheDark(file(photo), file(video));
        EXPECT_EQ(inTheDark.videoIcon()->renderedImage().pixelColor(15, 15), QColor(204, 204, 204));
    }

    // A video alone: a paused player under the icon.
    MediaThumbImage videoAlone(std::nullopt, file(video));
    EXPECT_TRUE(videoAlone.isVideo());
    EXPECT_FALSE(videoAlone.pictureSource().has_value());
    ASSERT_NE(videoAlone.player(), nullptr);
    EXPECT_FALSE(videoAlone.player()->autoPlay());
    EXPECT_FALSE(videoAlone.player()->showButtons());

    // A PDF with the logo as its thumbnail: the logo.
    MediaThumbImage pdf(file(QStringLiteral("assets/images/logo.png")), file(QDir(dir.path()).filePath(QStringLiteral("a.pdf"))));
    EXPECT_FALSE(pdf.isVideo());
    ASSERT_NE(pdf.preview(), nullptr);
    // The asset picture is expected to be there right after construction, while the photo from
    // disk below has to be waited for.
    EXPECT_EQ(pdf.preview()->state(), UrlImage::State::image);
    EXPECT_EQ(pdf.preview()->image().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(pdf.videoIcon(), nullptr);

    // A picture alone.
    MediaThumbImage picture(file(photo), file(photo));
    EXPECT_FALSE(picture.isVideo());
    ASSERT_TRUE(waitUntil([&] { return picture.preview()->state() == UrlImage::State::image; }));
    const QImage shot = picture.grab().toImage();
    // The middle shows the photo, but the corner pixel must stay fully transparent, so the picture
    // does not fill its square to the edges.
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0);
}

// Real playback on the FFmpeg backend, of a short video made for the test.
class RealPlaybackTest : public ::testing::Test {
protected:
    // Skipping here also skips the test body, so the cases can rely on the clip being there. The
    // missing program is checked first, before any folder or grant is touched.
    void SetUp() override {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it): no video to play";
        }
        LocalFileAccess::reset();
        ASSERT_TRUE(dir.isValid());
        path = QDir(dir.path()).filePath(QStringLiteral("clip.mp4"));
        QProcess process;
        // Generates 15 seconds of a test pattern at 10 frames a second, 150 frames in all. The
        // length leaves room for a jump of ten seconds from near the start.
        process.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=duration=15:size=160x120:rate=10"), QStringLiteral("-c:v"),
                               QStringLiteral("mpeg4"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                               QStringLiteral("-y"), path});
        // This is also false if the program could not be started, so the exit code is read only
        // after a real run.
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        LocalFileAccess::grantRead(path);
    }
    void TearDown() override { LocalFileAccess::reset(); }

    QString ffmpeg;
    QTemporaryDir dir;
    QString path;
};

TEST_F(RealPlaybackTest, AGeneratedVideoPlaysPausesAndJumpsForward) {
    if (qgetenv("QT_MEDIA_BACKEND") != "ffmpeg") {
        GTEST_SKIP() << "needs QT_MEDIA_BACKEND=ffmpeg before the first player is made (set by ctest)";
    }
    VideoPlayer2Win player(SelectedFile(QStringLiteral("clip.mp4"), {.fullPath = path}));
    player.resize(320, 240);
    player.show();
    // Waits for the end of opening and not for ready, so a failure ends the wait at once and the
    // next check reports it instead of using up the 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return player.state() != VideoPlayer2Win::State::opening; }, 20000));
    ASSERT_EQ(player.state(), VideoPlayer2Win::State::ready);
    VideoPlayback* playback = player.playback();
    // A position beyond 300 ms, about three frames in, proves that the clip really advances and is
    // not merely flagged as playing.
    ASSERT_TRUE(waitUntil([&] { return playback->isPlaying() && playback->position() > 300; }, 20000))
        << "position " << playback->position();
    EXPECT_FALSE(playback->frame().isNull());
    // Whole seconds are compared, so a duration from 15000 to 15999 ms passes.
    EXPECT_EQ(playback->duration() / 1000, 15);

    player.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return !playback->isPlaying(); }));
    // Read only after the pause has taken effect; otherwise the position would run on and blur the
    // distance measured below.
    const qint64 paused = playback->position();
    player.forward();
    // The seek completes asynchronously and may land beside the exact target, so one second either
    // way is allowed: from 1000, a position between 10000 and 12000 passes.
    ASSERT_TRUE(waitUntil([&] { return playback->position() >= paused + 9000; }, 20000))
        << "from " << paused << " to " << playback->position();
    EXPECT_LE(playback->position(), paused + 11000);
    // Jumping forward must not resume a paused player.
    EXPECT_FALSE(playback->isPlaying());
    EXPECT_EQ(player.positionText(), VideoPlayer2Win::formatPosition(playback->position()));
    player.grab().save(QDir(outputFolder()).filePath(QStringLiteral("video_player_real.png")));
}

TEST_F(RealPlaybackTest, APausedThumbnailPlayerShowsTheFirstPicture) {
    if (qgetenv("QT_MEDIA_BACKEND") != "ffmpeg") {
        GTEST_SKIP() << "needs QT_MEDIA_BACKEND=ffmpeg before the first player is made (set by ctest)";
    }
    // No picture is given, so the thumbnail has to take one from the clip itself.
    MediaThumbImage thumb(std::nullopt, SelectedFile(QStringLiteral("clip.mp4"), {.fullPath = path}));
    thumb.show();
    ASSERT_NE(thumb.player(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return thumb.player()->state() != VideoPlayer2Win::State::opening; }, 20000));
    ASSERT_EQ(thumb.player()->state(), VideoPlayer2Win::State::ready);
    EXPECT_FALSE(thumb.player()->playback()->isPlaying());
    // The player never started, yet it must hold a frame: this is the first picture that was asked
    // for when opening.
    EXPECT_FALSE(thumb.player()->playback()->frame().isNull());
    thumb.grab().save(QDir(outputFolder()).filePath(QStringLiteral("video_thumb_real.png")));
}

TEST_F(RealPlaybackTest, AFileThatIsNoVideoEndsInFailure) {
    if (qgetenv("QT_MEDIA_BACKEND") != "ffmpeg") {
        GTEST_SKIP() << "needs QT_MEDIA_BACKEND=ffmpeg before the first player is made (set by ctest)";
    }
    ScopedRecordingToast toasts;
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("bad.mp4"));
    ASSERT_TRUE(writeFile(bad, QByteArray(4096, 'x')));
    // The grant lets the player get as far as opening the file, so the failure comes from its
    // content and not from refused access.
    LocalFileAccess::grantRead(bad);
    VideoPlayer2Win player(SelectedFile(QStringLiteral("bad.mp4"), {.fullPath = bad}));
    player.show();
    ASSERT_TRUE(waitUntil([&] { return player.state() == VideoPlayer2Win::State::failed; }, 20000));
    // As with the scripted failure, the user gets no toast for a file that cannot be played.
    EXPECT_TRUE(toasts->shown.empty());
}

}  // namespace
