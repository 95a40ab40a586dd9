/*
 * Exercises picture resizing, encoding, saving and address creation on pictures generated by the
 * shared fixture. Results are decoded again, so sizes and formats are judged from the produced
 * bytes. The saving tests run against a scratch export folder and scripted dialogs; within each of
 * them the order of steps matters, because a folder chosen in the dialog stays writable and
 * recorded suggestions accumulate. The last test swaps the registered address hook, first for none
 * and then for a recording one.
 */
#include "common/utils/media/image_util.h"

#include "common/utils/locale/locale_messages.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"


#include <stdexcept>

namespace {

using ImageUtilTest = MediaTest;

// Undecodable bytes give a null image of size 0x0, so a bad result fails the size comparison
// instead of crashing the test.
QImage decoded(const QByteArray& bytes) {
    return QImage::fromData(bytes);
}

TEST_F(ImageUtilTest, ResizeKeepsTheAspectRatioAndReEncodes) {
    const QByteArray jpeg3000 = picture(3000, 2000, "jpeg");
    const QByteArray tall = picture(2000, 3000, "jpeg");
    const QByteArray jpeg1000 = picture(1000, 1500, "jpeg");
    const QByteArray png3000 = picture(3000, 2000, "png");
    // Height comes before width here, matching the argument order of the call. With both given the
    // smaller scale wins: 3000x2000 into 1200x1200 has scales 0.4 and 0.6, so 0.4 gives 1200x800.
    // Pictures are never enlarged in these rows.
    const struct {
        const char* name;
        QByteArray input;
        std::optional<int> height;
        std::optional<int> width;
        QSize size;
        bool png;
    } cases[] = {
        {"width only", jpeg3000, std::nullopt, 1200, {1200, 800}, false},
        {"both: fit inside, not stretched", jpeg3000, 1200, 1200, {1200, 800}, false},
        {"both, tall picture", tall, 1200, 1200, {800, 1200}, false},
        {"narrower than the width: own size", jpeg1000, std::nullopt, 1200, {1000, 1500}, false},
        {"box larger than the picture: own size", jpeg1000, 2000, 2000, {1000, 1500}, false},
        {"target of 1: own size", jpeg1000, 1, 1, {1000, 1500}, false},
        {"PNG stays PNG", png3000, std::nullopt, 1200, {1200, 800}, true},
        {"GIF becomes JPEG", gif1x1(), std::nullopt, 1200, {1, 1}, false},
    };
    for (const auto& c : cases) {
        const QByteArray out = ImageUtil::resizeImageBytes(c.input, c.height, c.width);
        EXPECT_EQ(decoded(out).size(), c.size) << c.name;
        // The output is PNG for PNG input and JPEG otherwise, so the two format checks must be
        // opposites.
        EXPECT_EQ(ImageUtil::isPngImage(out), c.png) << c.name;
        EXPECT_EQ(isJpeg(out), !c.png) << c.name;
    }
    // A picture that needed no resizing is still re-encoded (at quality 90 here, 60 before).
    const QByteArray same = ImageUtil::resizeImageBytes(jpeg1000, std::nullopt, 1200);
    EXPECT_NE(same, jpeg1000);
}

TEST_F(ImageUtilTest, ResizeImageWithOneTarget) {
    const QImage wide(3000, 2000, QImage::Format_RGB32);
    // The missing side follows from the given one: 400 / 2000 is 0.2, and 0.2 of 3000 is 600.
    EXPECT_EQ(ImageUtil::resizeImage(wide, 400, std::nullopt).size(), QSize(600, 400));
    EXPECT_EQ(ImageUtil::resizeImage(wide, std::nullopt, 1200).size(), QSize(1200, 800));
    EXPECT_EQ(ImageUtil::resizeImage(wide, 4000, std::nullopt).size(), QSize(3000, 2000));
    EXPECT_EQ(ImageUtil::resizeImage(wide, std::nullopt, std::nullopt).size(), QSize(3000, 2000));
    // A target of 1 is treated like no target, so the picture is not reduced to a single pixel.
    EXPECT_EQ(ImageUtil::resizeImage(wide, std::nullopt, 1).size(), QSize(3000, 2000));
}

TEST_F(ImageUtilTest, BytesPassThroughWhenNothingIsAskedOrTheyDoNotDecode) {
    const QByteArray jpeg = picture(300, 200, "jpeg");
    EXPECT_EQ(ImageUtil::resizeImageBytes(jpeg, 100, std::nullopt), jpeg);  // a height alone asks nothing
    EXPECT_EQ(ImageUtil::resizeImageBytes(jpeg, std::nullopt, std::nullopt), jpeg);
    const QByteArray garbage("not a picture at all");
    // Even with both targets set, bytes that cannot be decoded are handed back untouched, so
    // callers get no error for them.
    EXPECT_EQ(ImageUtil::resizeImageBytes(garbage, 100, 100), garbage);
    // A maximum size alone re-encodes at the picture's own size.
    const QByteArray reencoded = ImageUtil::resizeImageBytes(jpeg, std::nullopt, std::nullopt, {.maxSize = 10});
    // The maximum triggers the re-encoding but is no hard limit on the output: a 300x200 JPEG
    // cannot fit into 10 bytes.
    EXPECT_NE(reencoded, jpeg);
    EXPECT_EQ(decoded(reencoded).size(), QSize(300, 200));
}

TEST_F(ImageUtilTest, EncodingHonoursQualityAndLevel) {
    const QImage image = decoded(picture(400, 300, "png"));
    // Quality stays at 90 while the level goes from 0 to 9, so the size difference comes from the
    // compression level alone.
    const QByteArray png0 = ImageUtil::encodeImageBytes(image, true, 90, 0);
    const QByteArray png9 = ImageUtil::encodeImageBytes(image, true, 90, 9);
    EXPECT_TRUE(ImageUtil::isPngImage(png0));
    EXPECT_GT(png0.size(), png9.size());
    // Here the level is fixed and the quality varies, since JPEG size depends on quality.
    const QByteArray jpeg90 = ImageUtil::encodeImageBytes(image, false, 90, 8);
    const QByteArray jpeg20 = ImageUtil::encodeImageBytes(image, false, 20, 8);
    EXPECT_TRUE(isJpeg(jpeg90));
    EXPECT_GT(jpeg90.size(), jpeg20.size());

    // JPEG has no transparency: transparent pixels come out white, not black.
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so merely dropping the alpha would give grey 0.
    // The bound of 240 leaves room for JPEG loss below pure white.
    clear.fill(Qt::transparent);
    const QImage flat = decoded(ImageUtil::encodeImageBytes(clear, false, 90, 8));
    EXPECT_GT(qGray(flat.pixel(4, 4)), 240);

    // These six bytes begin the PNG signature correctly but are two short of its eight, so a
    // partial match must fail.
    EXPECT_FALSE(ImageUtil::isPngImage(QByteArray("\x89PNG\r\n", 6)));
    EXPECT_FALSE(ImageUtil::isPngImage(QByteArray()));
}

TEST_F(ImageUtilTest, SavingWithoutDialogIsConfinedToTheExportAndChosenFolders) {
    const QByteArray bytes = picture(20, 20, "png");
    const QString exportFolder = LocalFileAccess::exportFolder();
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // The subfolder exists, so the refusals of names that go through it below cannot be blamed on
    // a missing folder.
    QDir().mkpath(exportFolder + QStringLiteral("/sub"));

    const struct {
        QString fileName;
        QString writtenTo;  // empty: refused
    } cases[] = {
        {QStringLiteral("账本:一月?.png"), exportFolder + QStringLiteral("/账本一月.png")},
        {QStringLiteral("a\"b<c>|*.png"), exportFolder + QStringLiteral("/abc.png")},
        {exportFolder + QStringLiteral("/sub/inside.png"), exportFolder + QStringLiteral("/sub/inside.png")},
        {QStringLiteral("../escape.png"), QString()},
        {QStringLiteral("sub/../../escape.png"), QString()},
        {exportFolder + QStringLiteral("/../escape.png"), QString()},
        {outside + QStringLiteral("/abs.png"), QString()},
        {QStringLiteral("sub/relative.png"), QString()},
        {QStringLiteral("?*"), QString()},
    };
    for (const auto& c : cases) {
        // The final false asks for no dialog, so the name itself decides where the bytes go.
        // Forbidden characters are dropped from a bare name, and a name with nothing left, such as
        // ?*, is refused.
        const bool saved = runTask(ImageUtil::saveImage(QVariant(), bytes, c.fileName, false));
        EXPECT_EQ(saved, !c.writtenTo.isEmpty()) << c.fileName.toStdString();
        if (!c.writtenTo.isEmpty()) {
            EXPECT_EQ(readFile(c.writtenTo), bytes) << c.fileName.toStdString();
        }
    }
    // The export folder sits directly in the scratch folder, so all three escaping names would
    // have landed on this one path.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escape.png"))));
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/abs.png")));
    EXPECT_TRUE(dialogs->saveSuggestions.empty());

    // Once the user has saved into a folder through the dialog, later saves may go there directly.
    dialogs->saveAnswer = outside + QStringLiteral("/chosen.png");
    EXPECT_TRUE(runTask(ImageUtil::saveImage(QVariant(), bytes, QStringLiteral("chosen.png"))));
    // This is the same absolute path that was refused in the table; only the dialog save in
    // between has opened its folder.
    EXPECT_TRUE(runTask(ImageUtil::saveImage(QVariant(), bytes, outside + QStringLiteral("/abs.png"), false)));
    EXPECT_EQ(readFile(outside + QStringLiteral("/abs.png")), bytes);
}

TEST_F(ImageUtilTest, SavingThroughTheDialog) {
    const QByteArray bytes = picture(20, 20, "jpeg");
    // Fixes the time in milliseconds, from which the default file name is built when the caller
    // gives none.
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1700000000123));

    // Cancelled: nothing written.
    EXPECT_FALSE(runTask(ImageUtil::saveImage(QVariant(), bytes)));
    ASSERT_EQ(dialogs->saveSuggestions.size(), 1u);
    EXPECT_EQ(QFileInfo(dialogs->saveSuggestions[0]).fileName(), QStringLiteral("1700000000123.jpg"));

    // The suggested name is cleaned; the chosen path is written.
    const QString chosen = dir.filePath(QStringLiteral("picked.jpg"));
    dialogs->saveAnswer = chosen;
    EXPECT_TRUE(runTask(ImageUtil::saveImage(QVariant(), bytes, QStringLiteral("a/b:c.jpg"))));
    // Only the part after the last slash is kept, b:c.jpg, and then the colon is dropped, which
    // leaves bc.jpg.
    EXPECT_EQ(QFileInfo(dialogs->saveSuggestions[1]).fileName(), QStringLiteral("bc.jpg"));
    EXPECT_EQ(readFile(chosen), bytes);

    // An empty name asks even when no dialog was wanted.
    EXPECT_TRUE(runTask(ImageUtil::saveImage(QVariant(), bytes, QString(), false)));
    // Three suggestions so far: the cancelled save, the cleaned name and this empty name. The
    // scripted answer still stands, so the save succeeds.
    EXPECT_EQ(dialogs->saveSuggestions.size(), 3u);

    // No bytes and a source with none: false before any dialog.
    EXPECT_FALSE(runTask(ImageUtil::saveImage(QVariant(), QByteArray(), QStringLiteral("x.jpg"))));
    EXPECT_EQ(dialogs->saveSuggestions.size(), 3u);
}

TEST_F(ImageUtilTest, MakeImageUriNeedsTheHook) {
    {
        // The empty registration lives only in this block and is gone before the recording hook
        // below is installed.
        ScopedService<MakeImageUriHook> none{std::shared_ptr<MakeImageUriHook>()};
        EXPECT_THROW(runTask(ImageUtil::makeImageUri(QStringLiteral("/tmp/a.png"))), std::logic_error);
    }

    // Both variables are declared before the hook whose lambda writes to them by reference, so
    // they outlive it.
    QString seenText;
    bool seenRemote = false;
    auto hook = ScopedService<MakeImageUriHook>::make([&](QString text, bool mustRemote) -> QCoro::Task<std::optional<QUrl>> {
        seenText = text;
        seenRemote = mustRemote;
        co_return QUrl(QStringLiteral("https://img.example/a.png"));
    });
    EXPECT_EQ(runTask(ImageUtil::makeImageUri(QStringLiteral("/tmp/a.png"))), QUrl(QStringLiteral("https://img.example/a.png")));
    EXPECT_EQ(seenText, QStringLiteral("/tmp/a.png"));
    // The caller passed no such flag; makeImageUri itself asks the hook for a remote address.
    EXPECT_TRUE(seenRemote);
}

}  // namespace
