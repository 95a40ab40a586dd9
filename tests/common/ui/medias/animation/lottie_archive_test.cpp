/*
 * Feeds plain JSON, zip archives built in memory and unusable input to the Lottie loaders, and
 * checks the rendered pixels or the refusal with its error text. zipOf produces the archives, so
 * no fixture files are needed. The last test plays an animation in a view on a fake clock, where
 * frame numbers follow from the advanced time alone.
 */
#include "common/ui/medias/animation/lottie_animation.h"
#include "common/ui/medias/animation/lottie_archive.h"
#include "common/ui/medias/animation/lottie_view.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/support/fake_clock.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace mediatest;

namespace {

// Writes through a QBuffer into the returned array. The checks are EXPECT because ASSERT returns
// without a value and would not compile in a function that returns one.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, content] : entries) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        file.write(content);
        file.close();
    }
    // Closing writes the zip's central directory; bytes taken before this would not form a
    // readable archive.
    zip.close();
    return bytes;
}

TEST(LottieArchiveTest, AnimationsLoadFromJsonAndFromArchivesInMemory) {
    const QByteArray json = squareAnimationJson(0, 0, 1);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"json", json},
        {"zip with one entry", zipOf({{QStringLiteral("done.json"), json}})},
        {"dotLottie", zipOf({{QStringLiteral("manifest.json"), QByteArrayLiteral("{\"animations\":[{\"id\":\"a\"}]}")},
                             {QStringLiteral("animations/a.json"), json}})},
    };
    for (const auto& c : cases) {
        QString error;
        const auto animation = LottieAnimation::fromFileBytes(c.bytes, &error);
        ASSERT_NE(animation, nullptr) << c.what << ": " << error.toStdString();
        // 30 frames in 1000 ms make 30 frames a second, which the playback test below relies on.
        EXPECT_EQ(animation->frameCount(), 30);
        EXPECT_EQ(animation->durationMs(), 1000);
        EXPECT_EQ(animation->size(), QSize(100, 100));
        const QImage frame = animation->render(0, QSize(50, 50));
        // Drawing the 100 by 100 animation at 50 by 50 puts its centre at (25, 25); the corner
        // stays transparent because the square does not reach it.
        EXPECT_EQ(frame.pixelColor(25, 25), QColor(0, 0, 255)) << c.what;
        EXPECT_EQ(frame.pixelColor(2, 2).alpha(), 0) << c.what;
    }
}

TEST(LottieArchiveTest, ArchivesOverTheCapsOrWithoutAnAnimationAreRefused) {
    std::vector<std::pair<QString, QByteArray>> many;
    // The <= adds maxEntries + 1 entries, exactly one over the cap.
    for (int i = 0; i <= LottieArchive::maxEntries; ++i) {
        many.emplace_back(QStringLiteral("e%1.json").arg(i), QByteArrayLiteral("{}"));
    }
    // Highly compressible: small on the wire, over the cap unpacked.
    const QByteArray bomb(LottieArchive::maxUnpackedBytes + 1, ' ');
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"too many entries", zipOf(many)},
        {"too large unpacked", zipOf({{QStringLiteral("a.json"), bomb}})},
        {"large entry beside the animation", zipOf({{QStringLiteral("animations/a.json"), squareAnimationJson()},
                                                    {QStringLiteral("images/big.png"), bomb}})},
        {"no animation", zipOf({{QStringLiteral("readme.txt"), QByteArrayLiteral("hi")}})},
        {"only a manifest", zipOf({{QStringLiteral("manifest.json"), QByteArrayLiteral("{}")}})},
        {"not an archive", QByteArrayLiteral("PK\x03\x04 broken")},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(LottieArchive::animationJson(c.bytes, &error).has_value()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // Called without an error pointer here, so a refusal must also work when the caller wants
        // no message.
        EXPECT_EQ(LottieAnimation::fromFileBytes(c.bytes), nullptr) << c.what;
    }
    // The packed size stays under 100 KiB, so the refusals above must come from the unpacked size.
    EXPECT_LT(zipOf({{QStringLiteral("a.json"), bomb}}).size(), 100 * 1024);
}

TEST(LottieArchiveTest, EntryNamesNeverBecomeFiles) {
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QDir(work.path()).filePath(QStringLiteral("."))));
    QDir(work.path()).mkpath(QStringLiteral("inner"));
    // Relative paths now start in inner, so writing "../escaped.json" by its entry name would
    // create escaped.json in the work folder, which is checked below.
    ASSERT_TRUE(QDir::setCurrent(QDir(work.path()).filePath(QStringLiteral("inner"))));
    const QByteArray archive = zipOf({{QStringLiteral("../escaped.json"), squareAnimationJson()}});
    EXPECT_NE(LottieAnimation::fromFileBytes(archive), nullptr);
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder goes away.
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(QDir(work.path()).filePath(QStringLiteral("escaped.json"))));
    EXPECT_EQ(QDir(QDir(work.path()).filePath(QStringLiteral("inner"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

// The cases are empty text, broken JSON, an array at the root, and an object that holds nothing
// but a version.
TEST(LottieArchiveTest, TextsThatAreNoAnimationAreRefused) {
    for (const QByteArray& bytes : {QByteArrayLiteral(""), QByteArrayLiteral("{not json"), QByteArrayLiteral("[1,2]"),
                                    QByteArrayLiteral("{\"v\":\"5\"}")}) {
        QString error;
        EXPECT_EQ(LottieAnimation::fromJson(bytes, &error), nullptr) << bytes.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(LottieArchiveTest, ViewPlaysOnTheClockAndRepeats) {
    FakeClock clock;
    LottieView view(LottieAnimation::fromJson(squareAnimationJson()));
    view.resize(40, 40);
    view.show();
    ASSERT_TRUE(view.isPlaying());
    EXPECT_EQ(view.currentFrame(), 0);
    // Ticks every 33 ms: the last one before 500 ms is at 495 ms, frame 14.
    clock.advance(500);
    // 495 ms at 30 frames a second is 14.85, rounded down to 14.
    EXPECT_EQ(view.currentFrame(), 14);
    // One pass is 1 s: at the tick of 1089 ms it has started over.
    clock.advance(600);
    // 1089 ms is 89 ms into the second pass, and 89 * 30 / 1000 = 2.67 gives frame 2.
    EXPECT_EQ(view.currentFrame(), 2);
    EXPECT_EQ(view.grab().toImage().pixelColor(20, 20), QColor(255, 0, 0));
    view.hide();
    EXPECT_FALSE(view.isPlaying());
}

}  // namespace
