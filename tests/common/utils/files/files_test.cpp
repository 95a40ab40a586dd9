/*
 * Covers the file helpers and the CSV writer: extensions, cleaned names, cache files and documents
 * folder, and the escaping of cells and rows. Most name and cell checks are tables of input and
 * expected text. The path functions are asynchronous and run through a task runner; the cache file
 * tests create real files in the cache folder and remove them afterwards. The CSV writer is
 * checked in memory first, and that result is then the measure for what it streams to a device.
 */
#include "common/utils/files/csv_writer.h"
#include "common/utils/files/file_util.h"
#include "common/utils/files/path_utils.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(FileUtil, ExtensionNames) {
    // The extension is what follows the last dot, in lower case; a leading dot does not start one.
    // Folder separators are not looked at, so "dir.v2/file" gives "v2/file".
    const std::vector<std::pair<QString, QString>> table{
        {"photo.JPG", "jpg"},       {"archive.tar.GZ", "gz"}, {".bashrc", ""},       {"README", ""},
        {QString(), ""},            {"", ""},                 {"dir.v2/file", "v2/file"},
        {"C:\\a\\b.Png", "png"},    {"name.", ""},
    };
    for (const auto& [path, ext] : table) {
        EXPECT_EQ(FileUtil::getExtName(path), ext) << path.toStdString();
    }
}

TEST(FileUtil, ExtensionOfAnAddress) {
    struct Case {
        QString path;
        QString name;
        QString ext;
    };
    // The query is cut off before the search, so "download?id=3.jpg" has no extension and
    // "a.png?...v=2.0" is still a png. The separate name is used when the path itself yields none.
    const std::vector<Case> cases{
        {"https://cdn.example.com/i/a.png?x-oss-process=image/resize,w_1.5&v=2.0", "", "png"},
        {"https://cdn.example.com/i/download?id=3.jpg", "", ""},
        {"https://cdn.example.com/i/download?id=3", "receipt.PDF", "pdf"},
        {"C:\\Users\\li\\Desktop\\table.XLSX", "", "xlsx"},
        {"/home/li/blob", "photo.heic", "heic"},
        {"", "photo.heic", "heic"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtil::parseExtName(c.path, c.name), c.ext) << c.path.toStdString();
    }
}

TEST(FileUtil, DiscardNameBadChars) {
    // Forbidden characters are dropped, not replaced. Dots stay, so "../../etc/passwd" turns into
    // "....etcpasswd", which no longer holds a separator.
    const std::vector<std::pair<QString, QString>> table{
        {"ledger: March?", "ledger March"},
        {"a/b\\c'd\"e<f>g?h*i|j:k", "abcdefghijk"},
        {"账本 2024-03.xlsx", "账本 2024-03.xlsx"},
        {"../../etc/passwd", "....etcpasswd"},
        {"", ""},
    };
    for (const auto& [name, safe] : table) {
        EXPECT_EQ(FileUtil::discardNameBadChars(name), safe) << name.toStdString();
    }
}

TEST(PathUtils, TemporaryFilesAreUniqueWithinOneMillisecond) {
    // With the clock frozen both names start with the same time stamp, so the difference must come
    // from the part after the underscore.
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 123)));  // time stands still
    const QString cacheDir = runTask(PathUtils::getCacheDirPath());
    EXPECT_EQ(cacheDir, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    EXPECT_NE(cacheDir, QStandardPaths::writableLocation(QStandardPaths::TempLocation));

    const QString first = runTask(PathUtils::getCacheFileFullPath(".png"));
    const QString second = runTask(PathUtils::getCacheFileFullPath(".png"));
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.exists()) << path.toStdString();  // kept after close: nobody else can take it
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), cacheDir);
        EXPECT_TRUE(info.fileName().startsWith("20240305140509123_")) << path.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(".png")) << path.toStdString();
        // The call leaves an empty file behind, and removing it is up to the caller.
        QFile::remove(path);
    }
}

TEST(PathUtils, SuffixCannotLeaveTheCacheFolder) {
    const QString cacheDir = runTask(PathUtils::getCacheDirPath());
    // The slashes are dropped from the suffix, which leaves "....escape.txt" as part of one file
    // name.
    const QString path = runTask(PathUtils::getCacheFileFullPath("/../../escape.txt"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), cacheDir);
    EXPECT_TRUE(path.endsWith("....escape.txt"));
    QFile::remove(path);
}

TEST(PathUtils, DocumentsFolder) {
    EXPECT_EQ(runTask(PathUtils::getDocumentsDirPath()), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

TEST(FileUtil, SafeFileStems) {
    const QString longName = QString(300, QChar(u'账'));
    const QString pairs = QString::fromUtf8("😀").repeated(70);  // 140 UTF-16 units
    // Runs of white space, tabs and line breaks included, shrink to one blank, and other control
    // characters vanish. Blanks and dots are trimmed from both ends; a name with nothing left
    // becomes "export".
    const std::vector<std::pair<QString, QString>> table{
        {QString::fromUtf8("家_202403_无过滤选项_202403051230"), QString::fromUtf8("家_202403_无过滤选项_202403051230")},
        {"a/b\\c:d*e?f\"g<h>i|j'k", "abcdefghijk"},
        {"\tdinner\nplan\x01\x7f", "dinner plan"},
        {"  ..trip  to   Berlin..  ", "trip to Berlin"},
        {"...", "export"},
        {"", "export"},
    };
    for (const auto& [name, stem] : table) {
        EXPECT_EQ(FileUtil::safeFileStem(name), stem) << name.toStdString();
    }
    EXPECT_EQ(FileUtil::safeFileStem(longName).size(), 120);
    const QString cut = FileUtil::safeFileStem(pairs);
    // The limit counts UTF-16 units: 120 units hold exactly 60 of these two-unit characters, so
    // the last unit is the second half of a pair.
    EXPECT_EQ(cut.size(), 120);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(CsvWriter, QuotesGuardsAndLineEnds) {
    // A cell that starts with =, +, -, @, tab or carriage return gets an apostrophe, which keeps a
    // spreadsheet from reading it as a formula. Quoting comes after that, so "=a,b" has the
    // apostrophe inside the quotes. Inner quotes are doubled.
    const std::vector<std::pair<QString, QString>> cells{
        {"plain", "plain"},
        {"12.50", "12.50"},
        {"he said \"hi\", twice", "\"he said \"\"hi\"\", twice\""},
        {"two\nlines", "\"two\nlines\""},
        {"=1+1", "'=1+1"},
        {"-5 off", "'-5 off"},
        {"@x", "'@x"},
        {"+86 10", "'+86 10"},
        {"=a,b", "\"'=a,b\""},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& [text, written] : cells) {
        EXPECT_EQ(CsvWriter::cell(text), written) << text.toStdString();
    }
    const QList<CsvWriter::Row> rows{{"a", "b,c"}, {}, {QString::fromUtf8("家")}};
    // CRLF stands between rows and not after the last one; an empty row still takes up a line.
    EXPECT_EQ(CsvWriter::text(rows), QString::fromUtf8("a,\"b,c\"\r\n\r\n家"));
    const QByteArray bytes = CsvWriter::bytes(rows);
    // The byte form starts with the three-byte UTF-8 mark, which is why the comparison below skips
    // three bytes.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith("\n"));
    EXPECT_EQ(bytes.mid(3), CsvWriter::text(rows).toUtf8());
}

TEST(CsvWriter, StreamsRowsToADeviceAndReportsAFailedWrite) {
    const QList<CsvWriter::Row> rows{{"=x", "a\"b"}, {}, {QString::fromUtf8("家"), ""}, {"last"}};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rows.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CsvWriter writer(&file);
    for (const auto& row : rows) {
        EXPECT_TRUE(writer.writeRow(row));
    }
    EXPECT_EQ(writer.rowCount(), 4);
    // Closing flushes the buffered rows; the same file is then opened again for reading.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), CsvWriter::bytes(rows));

    // A device that takes nothing: the first write fails and every later row says so.
    QFile readOnly(dir.filePath(QStringLiteral("rows.csv")));
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    CsvWriter refused(&readOnly);
    // The failure shows before any row is written, so a caller can ask ok() right after
    // construction.
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.writeRow({"a"}));
}

}  // namespace
