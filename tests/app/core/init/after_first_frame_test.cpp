#include "app/core/init/after_first_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

void spinEvents(int ms = 50) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Records the order in which a window's paints and the waiting work happen.
class PaintRecorder : public QWidget {
public:
    explicit PaintRecorder(QStringList* log) : _log(log) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { *_log << QStringLiteral("paint"); }

private:
    QStringList* _log;
};

TEST(AfterFirstFrame, WorkWaitsForTheWindowsFirstFrameAndLaterWorkRunsFromTheEventLoop) {
    QStringList log;
    PaintRecorder window(&log);
    AfterFirstFrame::watch(&window);
    AfterFirstFrame::run(&window, [&log] { log << QStringLiteral("early work"); });
    // Nothing drawn, nothing run: however long the loop turns.
    spinEvents();
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char(' ')).toStdString();

    window.show();
    spinEvents(200);
    ASSERT_GE(log.size(), 2) << log.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(log.first(), QStringLiteral("paint"));
    EXPECT_EQ(log.count(QStringLiteral("early work")), 1);

    // Once the window has drawn, work runs from the event loop, not inside the call.
    log.clear();
    AfterFirstFrame::run(&window, [&log] { log << QStringLiteral("late work"); });
    EXPECT_TRUE(log.isEmpty());
    spinEvents();
    EXPECT_EQ(log.count(QStringLiteral("late work")), 1);
}

TEST(AfterFirstFrame, WithoutAWindowWorkRunsFromTheEventLoopAndWorkOfAWindowGoneNeverRuns) {
    int runs = 0;
    AfterFirstFrame::run(nullptr, [&runs] { ++runs; });
    EXPECT_EQ(runs, 0);
    spinEvents();
    EXPECT_EQ(runs, 1);

    auto window = std::make_unique<QWidget>();
    AfterFirstFrame::run(window.get(), [&runs] { ++runs; });
    window.reset();
    spinEvents();
    EXPECT_EQ(runs, 1);
}

}  // namespace
