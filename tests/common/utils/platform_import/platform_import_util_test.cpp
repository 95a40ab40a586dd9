/*
 * Checks file sizes, path-to-URI conversion, reading, writing and folder creation on real files,
 * plus the window calls on a mobile system. A test gets its own temporary folder and a cleared
 * log. The log is examined because getFileSize and createDirectory report failure by their return
 * value and a log entry with their name, while reading and writing throw.
 */
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_import_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class PlatformImportUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        Log::clearLogs();
    }

    // Only joins the names and creates nothing, so it also serves for files meant to be missing.
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(PlatformImportUtilTest, FileSize) {
    PlatformImportUtil::writeFileBytesSync(path("five.bin"), "12345");
    PlatformImportUtil::writeFileBytesSync(path("empty.bin"), "");
    struct Case {
        QString path;
        qint64 size;
        bool logsError;
    };
    // Web addresses and bare roots give -1 quietly; a missing file or a folder also gives -1 but
    // logs an error. Zero is a real size, so it must not be read as failure.
    const std::vector<Case> cases{
        {"/", -1, false},
        {"\\", -1, false},
        {"", -1, false},
        {"https://cdn.example.com/a.png", -1, false},
        {"http://cdn.example.com/a.png", -1, false},
        {path("five.bin"), 5, false},
        {path("empty.bin"), 0, false},
        {path("missing.bin"), -1, true},
        {dir.path(), -1, true},  // a folder has no file size
    };
    for (const auto& c : cases) {
        Log::clearLogs();
        EXPECT_EQ(PlatformImportUtil::getFileSize(c.path), c.size) << c.path.toStdString();
        EXPECT_EQ(Log::lastLogs().contains("getFileSize"), c.logsError) << c.path.toStdString();
    }
}

TEST_F(PlatformImportUtilTest, ParseUri) {
    struct Case {
        QString text;
        std::optional<QString> uri;
    };
    // A drive path gets three slashes before the letter, backslashes are turned and a space
    // becomes %20. In a network path the server becomes the host, so only two slashes precede it.
    const std::vector<Case> cases{
        {"", std::nullopt},
        {QString(), std::nullopt},
        {"https://cdn.example.com/a/b.png?x=1.2", "https://cdn.example.com/a/b.png?x=1.2"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
        {"C:\\Users\\li\\Pictures\\a b.png", "file:///C:/Users/li/Pictures/a%20b.png"},
        {"d:/build/!screenshots/", "file:///d:/build/!screenshots/"},
        {"\\\\server\\share\\x.png", "file://server/share/x.png"},
        {"/home/li/a.png", "file:///home/li/a.png"},
        {"/home/li/照片.png", "file:///home/li/%E7%85%A7%E7%89%87.png"},
        {"https://bad host/x", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto uri = PlatformImportUtil::parseUri(c.text);
        // Past this line both sides agree on having a value, so c.uri can be dereferenced whenever
        // uri holds one.
        ASSERT_EQ(uri.has_value(), c.uri.has_value()) << c.text.toStdString();
        if (uri) {
            EXPECT_EQ(uri->toString(QUrl::FullyEncoded), *c.uri) << c.text.toStdString();
        }
    }
    EXPECT_EQ(PlatformImportUtil::parseUri("C:\\a\\b.png")->path(), "/C:/a/b.png");
}

TEST_F(PlatformImportUtilTest, ReadWriteAndFolders) {
    const QString file = path("data.bin");
    PlatformImportUtil::writeFileBytesSync(file, "first content");
    // Shorter than the first text, so leftovers of an overwrite without truncation would show.
    PlatformImportUtil::writeFileBytesSync(file, "second");
    EXPECT_EQ(PlatformImportUtil::readFileBytesSync(file), "second");  // replaced, not appended
    EXPECT_TRUE(PlatformImportUtil::getFile(file).exists());
    EXPECT_THROW(PlatformImportUtil::readFileBytesSync(path("missing.bin")), std::runtime_error);
    EXPECT_THROW(PlatformImportUtil::writeFileBytesSync(path("no/such/folder/x.bin"), "x"), std::runtime_error);

    const QString folder = path("a/b/c");
    // Neither a nor a/b exists yet, so the parents must be created too.
    EXPECT_TRUE(runTask(PlatformImportUtil::createDirectory(folder)));
    EXPECT_TRUE(QDir(folder).exists());
    // An existing folder counts as success.
    EXPECT_TRUE(runTask(PlatformImportUtil::createDirectory(folder)));
    Log::clearLogs();
    EXPECT_FALSE(runTask(PlatformImportUtil::createDirectory(file + "/sub")));  // below a file
    EXPECT_TRUE(Log::lastLogs().contains("createDirectory"));
}

TEST_F(PlatformImportUtilTest, MobileHasNoWindowManager) {
    OsScope os("android");
    EXPECT_FALSE(runTask(PlatformImportUtil::initWindowManager()));
    EXPECT_FALSE(runTask(PlatformImportUtil::setAlwaysOnTop(true)));
    EXPECT_FALSE(runTask(PlatformImportUtil::isAlwaysOnTop()));
    // Files work the same.
    PlatformImportUtil::writeFileBytesSync(path("m.bin"), "abc");
    EXPECT_EQ(PlatformImportUtil::getFileSize(path("m.bin")), 3);
}

}  // namespace
