/*
 * Covers the life of a selected file: creation from loosely typed values, size, equality,
 * extension, reading, upload and download to a local copy. Reading a local path depends on shared
 * file-access state: a path becomes readable once it has been picked through the dialog or when it
 * truly lies in the application's cache. The fixture resets that state around each test, so tests
 * that read a local file pick it first. Downloads go to a local picture host served by the test's
 * own event loop.
 */
#include "common/utils/media/selected_file.h"

#include "common/utils/media/file_dialogs.h"
#include "common/utils/media/image_util.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/common/utils/media/picture_host.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

class SelectedFileTest : public MediaTest {
protected:
    // A file as the user would pick it through the dialog: readable from now on.
    SelectedFile pick(const QString& path) {
        // Goes through the real picking code with a scripted answer, because that is what makes
        // the path readable; writing the file to disk is not enough.
        dialogs->pickAnswer = QStringList{path};
        const auto picked = runTask(FileDialogs::pickFiles(QStringLiteral("Images (*.png *.jpg)")));
        EXPECT_EQ(picked.size(), 1);
        // An empty result gives a default file here, so a failed pick is reported by the check
        // above and does not crash.
        return picked.value(0);
    }

    static std::optional<SelectedFile> fromAny(const QVariant& value) { return runTask(SelectedFile::fromAny(value)); }
};

TEST_F(SelectedFileTest, FromAnyTable) {
    const QByteArray bytes("\x01\x02\x03", 3);
    // Null, empty text and unsupported types such as a number or a map give no file at all, not an
    // empty one.
    EXPECT_FALSE(fromAny(QVariant()));
    EXPECT_FALSE(fromAny(QString()));
    EXPECT_FALSE(fromAny(QStringLiteral("")));
    EXPECT_FALSE(fromAny(42));
    EXPECT_FALSE(fromAny(QVariantMap{{QStringLiteral("a"), 1}}));

    const QString address = QStringLiteral("https://img.example/a.png?x=1");
    const auto web = fromAny(address);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->name(), address);
    EXPECT_EQ(web->fullPath(), address);
    // The real size is unknown, so the negated text length takes its place: 29 characters give
    // -29. A negative size therefore means not measured.
    EXPECT_EQ(web->size(), -address.size());
    EXPECT_EQ(web->extName(), QStringLiteral("png"));

    const auto inMemory = fromAny(bytes);
    ASSERT_TRUE(inMemory);
    EXPECT_TRUE(inMemory->name().isEmpty());
    EXPECT_EQ(inMemory->bytes(), bytes);
    EXPECT_EQ(inMemory->size(), 3);

    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    // The stream travels in the variant as a plain QObject pointer and must already be open for
    // reading.
    const auto streamed = fromAny(QVariant::fromValue(static_cast<QObject*>(&stream)));
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->bytes(), bytes);

    const SelectedFile original(QStringLiteral("a.png"), {.fullPath = QStringLiteral("/x/a.png"), .size = 9,
                                                          .mimeType = QStringLiteral("image/png")});
    const auto copy = fromAny(QVariant::fromValue(original));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fullPath(), original.fullPath());
    EXPECT_EQ(copy->size(), 9);
    EXPECT_EQ(copy->mimeType(), QStringLiteral("image/png"));
    EXPECT_EQ(copy->toString(), QStringLiteral("/x/a.png, size: 9"));
}

TEST_F(SelectedFileTest, DeclaredSizeOfAPathIsUnknownUntilTheFileIsMeasured) {
    const QString path = writeFile(QStringLiteral("p/0123456789.png"), QByteArray(1234, 'x'));
    pick(path);
    const auto file = fromAny(path);
    ASSERT_TRUE(file);
    // Creation does not touch the disk, so the size is still the negated path length; getSize then
    // measures the real 1234 bytes.
    EXPECT_EQ(file->size(), -path.size());
    EXPECT_EQ(runTask(file->getSize()), 1234);
    EXPECT_EQ(runTask(SelectedFile(QString(), {.size = 7}).getSize()), 7);
    // Bytes in memory outrank the declared size: three bytes win over the declared 7.
    EXPECT_EQ(runTask(SelectedFile(QString(), {.size = 7, .bytes = QByteArray(3, 'a')}).getSize()), 3);
    // A web address is not fetched to learn its size; the declared value is returned as it is,
    // even when negative.
    EXPECT_EQ(runTask(SelectedFile(QStringLiteral("w"), {.fullPath = QStringLiteral("https://a/b.png"), .size = -5}).getSize()), -5);
    EXPECT_EQ(runTask(SelectedFile(QStringLiteral("w"), {.fullPath = dir.filePath(QStringLiteral("missing.png"))}).getSize()), -1);
}

TEST_F(SelectedFileTest, EqualityTable) {
    const QByteArray a("aaa");
    const QByteArray b("bbb");
    const QString path = QStringLiteral("/pics/a.png");
    // A shared non-empty path settles equality alone, whatever the sizes or bytes. Without one,
    // both sides need bytes, and these and the declared sizes must match. Two blank files
    // therefore differ, since nothing identifies them.
    const struct {
        const char* why;
        SelectedFile left;
        SelectedFile right;
        bool equal;
    } cases[] = {
        {"same path, different declared sizes", SelectedFile(QStringLiteral("a"), {.fullPath = path, .size = 1}),
         SelectedFile(QStringLiteral("b"), {.fullPath = path, .size = 2}), true},
        {"same path, different bytes", SelectedFile(QString(), {.fullPath = path, .bytes = a}),
         SelectedFile(QString(), {.fullPath = path, .bytes = b}), true},
        {"unnamed, equal bytes", SelectedFile(QString(), {.size = 3, .bytes = a}),
         SelectedFile(QString(), {.size = 3, .bytes = QByteArray("aaa")}), true},
        {"unnamed, different bytes", SelectedFile(QString(), {.size = 3, .bytes = a}),
         SelectedFile(QString(), {.size = 3, .bytes = b}), false},
        {"equal bytes, different declared sizes", SelectedFile(QString(), {.size = 3, .bytes = a}),
         SelectedFile(QString(), {.size = 4, .bytes = a}), false},
        {"different paths, no bytes", SelectedFile(QString(), {.fullPath = path, .size = 3}),
         SelectedFile(QString(), {.fullPath = QStringLiteral("/pics/b.png"), .size = 3}), false},
        {"empty paths, no bytes", SelectedFile(), SelectedFile(), false},
        {"bytes on one side only", SelectedFile(QString(), {.size = 3, .bytes = a}), SelectedFile(QString(), {.size = 3}),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.why;
        // Equality must not depend on which side holds the bytes or the path, so each pair is also
        // compared the other way round.
        EXPECT_EQ(c.right == c.left, c.equal) << c.why;
        if (c.equal) {
            // Equal files must hash alike or hashed containers would lose them; the first row
            // shows that the hash cannot include the size when a path is set.
            EXPECT_EQ(qHash(c.left), qHash(c.right)) << c.why;
        }
    }

    const SelectedFile withBytes(QStringLiteral("n"), {.fullPath = path, .size = 1, .bytes = a,
                                                       .mimeType = QStringLiteral("image/png")});
    const SelectedFile replaced = withBytes.copyWith(b);
    EXPECT_EQ(replaced.bytes(), b);
    // The size follows the new bytes, 3 instead of the declared 1, while name and path are carried
    // over.
    EXPECT_EQ(replaced.size(), 3);
    EXPECT_EQ(replaced.name(), QStringLiteral("n"));
    EXPECT_EQ(replaced.fullPath(), path);
}

TEST_F(SelectedFileTest, ExtensionFromNameTypeOrContent) {
    const QByteArray png = picture(4, 4, "png");
    EXPECT_EQ(SelectedFile(QStringLiteral("Photo.JPG")).extName(), QStringLiteral("jpg"));
    // With no extension in the name the content is inspected, and the same inspection supplies the
    // type on the next line.
    EXPECT_EQ(SelectedFile(QStringLiteral("avatar"), {.bytes = png}).extName(), QStringLiteral("png"));
    EXPECT_EQ(SelectedFile(QStringLiteral("avatar"), {.bytes = png}).mimeType(), QStringLiteral("image/png"));
    EXPECT_EQ(SelectedFile(QStringLiteral("x"), {.mimeType = QStringLiteral("image/jpeg")}).extName(), QStringLiteral("jpeg"));
    // Bytes that are present but empty offer nothing to inspect, so the extension stays empty.
    EXPECT_EQ(SelectedFile(QStringLiteral("x"), {.bytes = QByteArray()}).extName(), QString());

    // A picked file without an extension: the content decides.
    const SelectedFile picked = pick(writeFile(QStringLiteral("noext"), png));
    EXPECT_EQ(picked.extName(), QStringLiteral("png"));
    EXPECT_TRUE(SelectedFileExtension::isImage(picked));
    EXPECT_TRUE(picked.pickedFile());
    EXPECT_EQ(runTask(picked.getBytes()), png);
}

TEST_F(SelectedFileTest, UploadPartIsShrunkAndNamed) {
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1700000000123));
    const auto unnamed = fromAny(picture(3000, 2000, "png"));
    ASSERT_TRUE(unnamed);
    const auto part = runTask(SelectedFileExtension::getMultipartFileAsnyc(*unnamed));
    ASSERT_TRUE(part);
    // An unnamed file is named after the clock in microseconds: 1700000000123 ms becomes
    // 1700000000123000, plus the extension found in the content.
    EXPECT_EQ(part->fileName, QStringLiteral("1700000000123000.png"));
    EXPECT_EQ(QImage::fromData(part->bytes).size(), QSize(1200, 800));
    EXPECT_EQ(part->contentType, QStringLiteral("image/png"));

    const SelectedFile named(QStringLiteral("photo"), {.bytes = picture(100, 100, "jpeg")});
    // A missing extension is added from the content, which yields jpeg; a name that already has
    // one keeps it unchanged, including its case.
    EXPECT_EQ(runTask(SelectedFileExtension::getMultipartFileAsnyc(named))->fileName, QStringLiteral("photo.jpeg"));
    const SelectedFile withExt(QStringLiteral("photo.JPG"), {.bytes = picture(100, 100, "jpeg")});
    EXPECT_EQ(runTask(SelectedFileExtension::getMultipartFileAsnyc(withExt))->fileName, QStringLiteral("photo.JPG"));
    EXPECT_FALSE(runTask(SelectedFileExtension::getMultipartFileAsnyc(SelectedFile(QStringLiteral("empty")))));
}

TEST_F(SelectedFileTest, ImageBytesShrinkOnlyAboveTheMaximum) {
    const QByteArray jpeg = picture(800, 600, "jpeg");
    // One byte under the maximum returns the input byte for byte; the next call sets the limit one
    // byte below the size and so forces the resize.
    EXPECT_EQ(runTask(getImageBytes(jpeg, {.maxSize = jpeg.size() + 1})), jpeg);
    const auto shrunk = runTask(getImageBytes(jpeg, {.width = 200, .maxSize = jpeg.size() - 1}));
    ASSERT_TRUE(shrunk);
    // The width of 200 is a quarter of 800, so the height becomes a quarter of 600.
    EXPECT_EQ(QImage::fromData(*shrunk).size(), QSize(200, 150));
    EXPECT_EQ(runTask(getImageBytes(QVariant(), {.defaultImage = jpeg})), jpeg);
    // Empty bytes count as no picture, just like a null value, so the default is used for both.
    EXPECT_EQ(runTask(getImageBytes(QByteArray(), {.defaultImage = jpeg})), jpeg);
    EXPECT_FALSE(runTask(getImageBytes(QVariant())));
}

TEST_F(SelectedFileTest, ImageFileOfALocalPictureAndOfAWebAddress) {
    const QByteArray jpeg = picture(64, 48, "jpeg");
    const QString local = writeFile(QStringLiteral("pics/local.jpg"), jpeg);
    pick(local);
    // A readable local picture is returned under its own path, without making a copy.
    EXPECT_EQ(runTask(getImageFile(local)), local);

    PictureHost host;
    // The key has no query because the host cuts it off before the lookup, while the requested
    // address below carries one.
    host.pictures.insert("/img/cover", jpeg);
    ASSERT_TRUE(host.start());
    const QString address = host.root() + QStringLiteral("/img/cover?sig=abc");

    const QString copy = runTask(getImageFile(address));
    ASSERT_FALSE(copy.isEmpty());
    // The address has no extension, so the ending of the copy cannot have been taken from it.
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".jpg")));
    EXPECT_NE(copy, address);
    EXPECT_EQ(readFile(copy), jpeg);
    // The application's own cache file may be read back.
    EXPECT_EQ(runTask(SelectedFile(QStringLiteral("c"), {.fullPath = copy}).getBytes()), jpeg);
    QFile::remove(copy);

    // A failed download gives an empty path, the same answer as for a null value.
    EXPECT_TRUE(runTask(getImageFile(host.root() + QStringLiteral("/img/missing"))).isEmpty());
    EXPECT_TRUE(runTask(getImageFile(QVariant())).isEmpty());
}

TEST_F(SelectedFileTest, APathFromOutsideTextIsNeverReadOrUploaded) {
    // A file the user did not pick: what a server record could name.
    const QString secret = writeFile(QStringLiteral("private/notes.png"), picture(30, 30, "png"));
    // Creating a file from a path text succeeds even when it may not be read; the refusal comes at
    // each access to its content.
    const auto file = fromAny(secret);
    ASSERT_TRUE(file);
    EXPECT_TRUE(SelectedFileExtension::isLocalFile(*file));
    // The file exists, yet its size is reported as -1, so even its length is not disclosed.
    EXPECT_EQ(SelectedFileExtension::localFileSize(*file), -1);
    EXPECT_FALSE(runTask(file->getBytes()));
    EXPECT_EQ(runTask(file->getSize()), -1);
    EXPECT_FALSE(runTask(SelectedFileExtension::getMultipartFileAsnyc(*file)));
    EXPECT_TRUE(runTask(getImageFile(secret)).isEmpty());
    EXPECT_FALSE(runTask(getImageBytes(secret)));
    EXPECT_FALSE(SelectedFileExtension::hasImagePreview(*file));

    // A link inside the cache folder does not make an outside file readable.
    const QString cache = LocalFileAccess::appCacheFolder();
    QDir().mkpath(cache);
    const QString link = cache + QStringLiteral("/link.png");
    // Removes a link left by an earlier run, because creating one fails when the name is taken.
    QFile::remove(link);
    // The link must exist, or the read below would fail merely for lack of a file and prove
    // nothing about links.
    ASSERT_TRUE(QFile::link(secret, link));
    EXPECT_FALSE(runTask(SelectedFile(QStringLiteral("l"), {.fullPath = link}).getBytes()));
    QFile::remove(link);

    // Once picked, the same path is the user's file.
    pick(secret);
    // The file object was created before the pick, so permission is looked up at the time of
    // reading and not stored in the object.
    EXPECT_TRUE(runTask(file->getBytes()));
}

}  // namespace
