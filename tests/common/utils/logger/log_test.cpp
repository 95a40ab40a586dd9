/*
 * Checks the way of a log line from Log to the ring of recent lines and to the registered logger,
 * and on through the loggers that filter, fan out, print or write to a file. The logger slot also
 * gets lines that the ring leaves out. FileLogger only collects lines until the event loop runs or
 * flush is called, so a test does one of these before it expects new lines in the file. The filter
 * switch and the logger slot are shared by the whole process, which is why tests restore them or
 * work inside a scope.
 */
#include "common/utils/logger/console_logger.h"
#include "common/utils/logger/file_logger.h"
#include "common/utils/logger/filtered_logger.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/log_time.h"
#include "common/utils/logger/multi_logger.h"
#include "tests/support/log_scope.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void runEventLoop() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Empty parts are skipped so that an empty ring gives an empty list and not one empty string.
QStringList ringLines() {
    return Log::lastLogs().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Gives 12 for "[12] e: text", and 0 when there is no number, since toInt fails on the null
// capture.
int sequenceOf(const QString& line) {
    static const QRegularExpression number(QStringLiteral(R"(^\[(\d+)\] )"));
    return number.match(line).captured(1).toInt();
}

// A file that cannot be opened gives an empty list, so callers check the size with ASSERT before
// they index.
QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QChar('\n'), Qt::SkipEmptyParts);
}

// Records what a logger was asked to print.
class LineRecorder : public AbstractLogger {
public:
    // The level goes in front of the text, so one list shows both the levels and the order of the
    // calls.
    void d(const QString& text) override { lines << QStringLiteral("d:") + text; }
    void w(const QString& text) override { lines << QStringLiteral("w:") + text; }
    void e(const QString& text) override { lines << QStringLiteral("e:") + text; }
    QStringList lines;
};

class LogRingTest : public ::testing::Test {
protected:
    // An empty ring that keeps errors only, and no logger.
    LogScope _log{false};
};

// The ring holds 50 lines, so "error 1" is pushed out and "error 2" comes first. Numbers are
// compared with their neighbours, not with fixed values, because clearing the ring does not
// restart the sequence.
TEST_F(LogRingTest, FiftyOneErrorsKeepTheLastFiftyWithConsecutiveNumbers) {
    for (int i = 1; i <= 51; ++i) {
        Log::e(QStringLiteral("error %1").arg(i));
    }
    const QStringList lines = ringLines();
    ASSERT_EQ(lines.size(), 50);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] e: error 2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] e: error 51")));
    for (int i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(sequenceOf(lines[i]), sequenceOf(lines[i - 1]) + 1);
    }
}

TEST_F(LogRingTest, DebugAndWarningBeforeTheUnlockChangeNothing) {
    Log::e(QStringLiteral("a"));
    const QString before = Log::lastLogs();
    Log::d(QStringLiteral("hidden debug"));
    Log::w(QStringLiteral("hidden warning"));
    EXPECT_EQ(Log::lastLogs(), before);
    Log::e(QStringLiteral("b"));
    const QStringList lines = ringLines();
    ASSERT_EQ(lines.size(), 2);
    // The two hidden lines took no numbers: "b" follows "a" directly.
    EXPECT_EQ(sequenceOf(lines[1]), sequenceOf(lines[0]) + 1);

    Log::setKeepAll(true);
    Log::d(QStringLiteral("shown"));
    Log::w(QStringLiteral("also shown"));
    // Index 2 is the first place after "a" and "b": the lines hidden earlier do not turn up when
    // the ring opens to the lower levels.
    EXPECT_TRUE(ringLines()[2].endsWith(QStringLiteral("] d: shown")));
    EXPECT_TRUE(ringLines()[3].endsWith(QStringLiteral("] w: also shown")));
}

TEST_F(LogRingTest, ClearLogsKeepsTheSequenceGoing) {
    Log::e(QStringLiteral("old"));
    const int last = sequenceOf(ringLines().last());
    Log::clearLogs();
    EXPECT_TRUE(Log::lastLogs().isEmpty());
    Log::e(QStringLiteral("new"));
    ASSERT_EQ(ringLines().size(), 1);
    EXPECT_EQ(ringLines()[0], QStringLiteral("[%1] e: new").arg(last + 1));
}

TEST_F(LogRingTest, TheLoggerSlotGetsEveryLevel) {
    auto recorder = std::make_shared<LineRecorder>();
    {
        // The inner block ends the registration, so that the slot can be seen empty again
        // afterwards.
        ScopedService<AbstractLogger> logger(recorder);
        Log::d(QStringLiteral("x"));
        Log::w(QStringLiteral("y"));
        // An exception is logged by its what() text.
        Log::e(std::runtime_error("z"));
    }
    EXPECT_EQ(Log::logger(), nullptr);
    EXPECT_EQ(recorder->lines, QStringList({"d:x", "w:y", "e:z"}));
}

TEST(LogFilter, ProductionPassesOnlyErrorsDevelopEverything) {
    const bool saved = Filter::passAllLevels();
    auto console = std::make_shared<LineRecorder>();
    auto file = std::make_shared<LineRecorder>();
    MultiLogger multi({Filter::makeFiltered(console, noLogsInProduction),
                       Filter::makeFiltered(file, noLogsInProduction)});

    Filter::setPassAllLevels(false);
    multi.d(QStringLiteral("debug"));
    multi.w(QStringLiteral("warning"));
    multi.e(QStringLiteral("error"));
    EXPECT_EQ(console->lines, QStringList({"e:error"}));
    EXPECT_EQ(file->lines, QStringList({"e:error"}));

    // The wrappers were made before this change, so the filter has to read the switch at each call
    // and not at creation.
    Filter::setPassAllLevels(true);
    multi.d(QStringLiteral("debug"));
    EXPECT_EQ(console->lines.last(), QStringLiteral("d:debug"));
    EXPECT_EQ(file->lines.last(), QStringLiteral("d:debug"));
    Filter::setPassAllLevels(saved);
}

TEST(ConsoleLogger, PrintsEachLevel) {
    std::vector<std::pair<LogLevel, QString>> printed;
    ConsoleLogger console([&](LogLevel level, const QString& line) { printed.emplace_back(level, line); });
    console.d(QStringLiteral("a"));
    console.w(QStringLiteral("b"));
    console.e(QStringLiteral("c"));
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[1], std::make_pair(LogLevel::warning, QStringLiteral("b")));
    EXPECT_EQ(printed[2], std::make_pair(LogLevel::error, QStringLiteral("c")));
    // The real printer must not fail either.
    ConsoleLogger::create()->e(QStringLiteral("console logger test line"));
}

TEST(FileLogger, FirstLineOfARunTruncatesTheFileThenLinesFollowInOrder) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/app_logs_release.txt");
    {
        // The block closes the file, so its line has been written out before the logger comes to
        // it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("left by the previous run\n");
    }
    auto logger = FileLogger::create([path] { return path; });
    logger->e(QStringLiteral("boom"));
    logger->d(QStringLiteral("detail"));
    logger->w(QStringLiteral("careful"));
    // Nothing is written while the caller runs; the event loop writes the batch.
    EXPECT_EQ(fileLines(path), QStringList({"left by the previous run"}));
    runEventLoop();

    const QStringList lines = fileLines(path);
    // One header and the three lines; what the previous run left is gone.
    ASSERT_EQ(lines.size(), 4);
    // The last three digits are optional because microseconds of zero are left out, as in
    // "09:08:07.006".
    const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?: )");
    EXPECT_TRUE(QRegularExpression(stamp + QStringLiteral("LOGGING STARTED$")).match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(stamp + QStringLiteral(R"(\(E\) boom$)")).match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": (D) detail")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(": (W) careful")));
    // The permissions are masked to reading and writing by group and others, and nothing may
    // remain: the log is for its owner.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Later lines are appended, not truncated again.
    logger->e(QStringLiteral("second"));
    // flush writes at once, without the event loop: four lines before, five now.
    logger->flush();
    EXPECT_EQ(fileLines(path).size(), 5);
}

TEST(FileLogger, UnwritableFolderSwitchesTheFileOffOnceAndTheRingGoesOn) {
    QTemporaryDir dir;
    // A folder path whose parent is a plain file cannot be created, even by root.
    QFile blocker(dir.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::vector<QString> unwritable{blocker.fileName() + QStringLiteral("/logs/app_logs_release.txt")};
    if (geteuid() != 0) {
        // Without root, a read-only folder is refused as well.
        const QString readOnly = dir.path() + QStringLiteral("/read-only");
        QDir().mkpath(readOnly);
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        unwritable.push_back(readOnly + QStringLiteral("/app_logs_release.txt"));
    }
    for (const QString& path : unwritable) {
        // Cleared for each path, so that the two lines counted in the ring belong to this round.
        Log::clearLogs();
        auto file = FileLogger::create([path] { return path; });
        auto ring = std::make_shared<LineRecorder>();
        ScopedService<AbstractLogger> logger(
            std::make_shared<MultiLogger>(std::vector<std::shared_ptr<AbstractLogger>>{ring, file}));

        testing::internal::CaptureStderr();
        // The first error meets the failing write and its report; the second has to find the file
        // already switched off and stay quiet.
        Log::e(QStringLiteral("first"));
        runEventLoop();
        Log::e(QStringLiteral("second"));
        runEventLoop();
        const std::string stderrText = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(file->isDisabled()) << path.toStdString();
        std::size_t reports = 0;
        // Counts the reports by searching on from one past the last hit.
        for (auto at = stderrText.find("FileLogger:"); at != std::string::npos; at = stderrText.find("FileLogger:", at + 1)) {
            ++reports;
        }
        EXPECT_EQ(reports, 1u) << stderrText;
        // The failure did not come back through Log: the ring and the other logger saw only our lines.
        EXPECT_EQ(ring->lines, QStringList({"e:first", "e:second"}));
        EXPECT_EQ(ringLines().size(), 2);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(FileLogger, InitLoggerWritesErrorsToTheDefaultFileInTheUserDataFolder) {
    const bool saved = Filter::passAllLevels();
    Filter::setPassAllLevels(false);
    const QString path = FileLogger::defaultFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/app_logs_release.txt")));
    // initLogger registers its logger over the scope's; the scope puts back the one before.
    std::optional<LogScope> scope(std::in_place, false);
    initLogger();
    testing::internal::CaptureStderr();
    Log::d(QStringLiteral("not for the file"));
    Log::e(QStringLiteral("for the file"));
    // No event loop runs in this test, so the collected lines are written by hand.
    FileLogger::instance()->flush();
    const std::string console = testing::internal::GetCapturedStderr();
    // Ends the scope here, through the optional, so that the logger from before is back when the
    // checks run.
    scope.reset();
    Filter::setPassAllLevels(saved);

    const QStringList lines = fileLines(path);
    // The header and the one error. This holds as long as nothing earlier in the process wrote
    // through the shared instance, since such lines would be counted too.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": LOGGING STARTED")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": (E) for the file")));
    EXPECT_NE(console.find("for the file"), std::string::npos);
    // "for the file" is also part of "not for the file", so the search above would accept the
    // debug line alone; this one rules it out.
    EXPECT_EQ(console.find("not for the file"), std::string::npos);
}

// Microseconds are padded to three digits, 7 giving "007" after the "006" of the milliseconds, and
// left out at 0.
TEST(LogTime, DateTimeTextAddsTheMicrosecondsWhenThereAreAny) {
    const QDateTime time(QDate(2024, 3, 1), QTime(9, 8, 7, 6));
    const struct {
        int microsecond;
        const char* text;
    } cases[] = {
        {0, "2024-03-01 09:08:07.006"},
        {250, "2024-03-01 09:08:07.006250"},
        {7, "2024-03-01 09:08:07.006007"},
        {999, "2024-03-01 09:08:07.006999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogTime::dateTimeText(time, c.microsecond), QString::fromLatin1(c.text)) << c.microsecond;
    }
}

// The file's time stamps carry the clock's microseconds: three more digits, never "000".
TEST(FileLogger, TimeStampsCarryTheMicrosecondsOfTheClock) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/app_logs_release.txt");
    auto logger = FileLogger::create([path] { return path; });
    for (int i = 0; i < 40; ++i) {
        logger->e(QStringLiteral("line %1").arg(i));
    }
    logger->flush();
    const QStringList lines = fileLines(path);
    // The 40 lines and the header.
    ASSERT_EQ(lines.size(), 41);
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?: )"));
    int withMicroseconds = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = stamp.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // The group is unset when a stamp stops at the milliseconds.
        if (match.hasCaptured(1)) {
            EXPECT_NE(match.captured(1), QStringLiteral("000")) << line.toStdString();
            ++withMicroseconds;
        }
    }
    // A stamp whose microseconds are all zero comes once in a thousand lines.
    EXPECT_GT(withMicroseconds, 30);
}

}  // namespace
