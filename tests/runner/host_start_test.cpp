/*
 * Starts the built host as a separate process and judges it by its standard error, its exit code
 * and the files it has mapped. A helper gives the process a private environment, waits for a
 * marker text, and then kills it, asks it to terminate, or waits for it to end by itself. The
 * tests read the returned record and cover a normal start, the termination signal and a bundle
 * without the application library.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs `program` in `workingDirectory` with a home of its own until its output holds `until` (then
// stops it) or it ends; gives its standard error.
struct HostRun {
    QString errorOutput;
    bool endedByItself = false;  // after `until`, it ended on SIGTERM within the time-out
    QString mappedFiles;  // the process's /proc/<pid>/maps when `until` showed
    // Stays false when the program did not start, or when it was killed after `until` showed; a
    // true value therefore tells the start test that the marker never came.
    bool finished = false;
    int exitCode = -1;
};

HostRun runHost(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                const QString& until, bool terminate = false) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings, data and caches all land in the test's temporary folder, so the user's own files
    // neither influence the run nor get changed by it.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        environment.insert(QString::fromLatin1(name), workingDirectory);
    }
    // The offscreen platform lets Qt create windows on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    HostRun run;
    if (!process.waitForStarted()) {
        return run;
    }
    QDeadlineTimer deadline(60000);
    // An empty `until` skips this loop and goes straight to waiting for the end. The loop also
    // stops when the process ends early or 60 seconds have passed.
    while (!until.isEmpty() && process.state() == QProcess::Running && !deadline.hasExpired()) {
        process.waitForReadyRead(200);
        // Text is gathered across reads, so a marker that arrives in two pieces is still found.
        run.errorOutput += QString::fromUtf8(process.readAllStandardError());
        if (run.errorOutput.contains(until)) {
            // The maps have to be read while the process is alive, since its /proc entry
            // disappears with it.
            QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
            if (maps.open(QIODevice::ReadOnly)) {
                run.mappedFiles = QString::fromUtf8(maps.readAll());
            }
            if (terminate) {
                process.terminate();
                run.endedByItself = process.waitForFinished(20000);
                // Lines written during shutdown arrive after the marker, such as the one saying it
                // was asked to quit.
                run.errorOutput += QString::fromUtf8(process.readAllStandardError());
                run.finished = run.endedByItself;
                // A process ended by a crash or an unhandled signal has no meaningful exit code,
                // so it is given as -1.
                run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
                if (run.endedByItself) {
                    return run;
                }
            }
            // Reached without `terminate`, or when 20 seconds were not enough for a normal end.
            process.kill();
            process.waitForFinished();
            return run;
        }
    }
    process.waitForFinished();
    run.errorOutput += QString::fromUtf8(process.readAllStandardError());
    run.finished = true;
    run.exitCode = process.exitCode();
    return run;
}

TEST(HostStart, StartsFromAnotherWorkingDirectoryWithItsArgumentsAndPluginsInOrder) {
    QTemporaryDir elsewhere;
    const HostRun run = runHost(QStringLiteral(QB_BUNDLE_DIR "/quillbook"),
                                {QStringLiteral("a"), QStringLiteral("b c"), QString()}, elsewhere.path(),
                                QStringLiteral("quillbook: window shown"));
    // The host keeps running once its window is up, so an end of its own here means start-up
    // failed.
    ASSERT_FALSE(run.finished) << run.errorOutput.toStdString();
    const QString expected = QStringLiteral(
        "quillbook: starting the application with 3 arguments\n"
        "quillbook: argument 1: \"a\"\n"
        "quillbook: argument 2: \"b c\"\n"
        "quillbook: argument 3: \"\"\n");
    EXPECT_TRUE(run.errorOutput.contains(expected)) << run.errorOutput.toStdString();

    // The eleven plugins in order, all before the window shows.
    qsizetype at = 0;
    const char* const plugins[] = {"network_connectivity", "emoji_picker",         "file_selector",
                                   "system_time_zone",     "full_screen_window",   "local_authentication",
                                   "runtime_permissions",  "screen_information",   "url_launcher",
                                   "video_player",         "window_manager"};
    for (int i = 0; i < 11; ++i) {
        const QString line = QStringLiteral("quillbook: plugin %1 registered: %2\n").arg(i + 1).arg(QLatin1String(plugins[i]));
        // Each search begins where the previous line was found, so a plugin registered out of
        // order gives -1. The assertion stops the test there, before -1 is used as a start
        // position.
        at = run.errorOutput.indexOf(line, at);
        ASSERT_GE(at, 0) << line.toStdString();
    }
    EXPECT_GT(run.errorOutput.indexOf(QStringLiteral("quillbook: window shown")), at);

    // Video and the microphone wait for their first use: start-up loads neither Qt Multimedia nor
    // the sound server's client.
    ASSERT_TRUE(run.mappedFiles.contains(QStringLiteral("libapp.so")));
    // These absence checks would pass on an empty text too; finding libapp.so first proves that
    // the maps were really read.
    EXPECT_FALSE(run.mappedFiles.contains(QStringLiteral("libQt6Multimedia")));
    EXPECT_FALSE(run.mappedFiles.contains(QStringLiteral("libqb_media")));
    EXPECT_FALSE(run.mappedFiles.contains(QStringLiteral("libpulse")));
}

// A session ending or Ctrl+C in the terminal closes the window as the user would: exit code 0.
TEST(HostStart, EndsNormallyOnTheTerminationSignal) {
    QTemporaryDir elsewhere;
    const HostRun run = runHost(QStringLiteral(QB_BUNDLE_DIR "/quillbook"), {}, elsewhere.path(),
                                QStringLiteral("quillbook: window shown"), true);
    ASSERT_TRUE(run.endedByItself) << run.errorOutput.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("quillbook: asked to quit"))) << run.errorOutput.toStdString();
}

TEST(HostStart, EndsWithOneWithoutItsApplicationLibrary) {
    QTemporaryDir bundle;
    const QString copy = QDir(bundle.path()).filePath(QStringLiteral("quillbook"));
    // Only the executable is copied, so the new folder has no data directory and no application
    // library to load.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_BUNDLE_DIR "/quillbook"), copy));
    // No marker is given because the host is expected to end by itself.
    const HostRun run = runHost(copy, {}, bundle.path(), QString());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("cannot load the application library"))) << run.errorOutput.toStdString();
    EXPECT_FALSE(run.errorOutput.contains(QStringLiteral("window shown")));
}

}  // namespace
