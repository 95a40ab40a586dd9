#pragma once

#include "app/core/init/my_app.h"
#include "app/page/home/my_home_page.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "tests/support/tap_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

// Driving the real application in its window as a person would, from a test that runs it in a child
// process of its own program: wait for a state, tap, find the page on top. A failure is written to
// the child's error output after a marker the parent looks for, and fails the child's test. Link
// the application's areas.
namespace window_walk {

// The marker a failure line starts with; each program names its own before it walks.
inline QString& failureMarker() {
    static QString marker = QStringLiteral("WALK FAILURE: ");
    return marker;
}

// Says what went wrong where the parent reads it, and fails the child's test.
inline void fail(const QString& what) {
    std::fprintf(stderr, "%s%s (route %s)\n", qPrintable(failureMarker()), qPrintable(what),
                 qPrintable(RouteMapBase::currentRouteText()));
    ADD_FAILURE() << what.toStdString();
}

inline bool waitFor(const std::function<bool()>& done, const QString& what, int capMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > capMs) {
            fail(QStringLiteral("waited in vain for ") + what);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

inline void settle(int ms = 30) {
    QTest::qWait(ms);
}

inline PageStack* navigator() {
    MyApp* root = MyApp::current();
    return root != nullptr ? root->navigator() : nullptr;
}

// The top route's name without its query.
inline QString routeName() {
    PageStack* stack = navigator();
    PageRoute* top = stack != nullptr ? stack->top() : nullptr;
    return top != nullptr ? top->name().section(QLatin1Char('?'), 0, 0) : QString();
}

inline QWidget* topWidget() {
    PageStack* stack = navigator();
    PageRoute* top = stack != nullptr ? stack->top() : nullptr;
    return top != nullptr ? top->widget() : nullptr;
}

// The bottom page when it is home.
inline MyHomePage* homePage() {
    PageStack* stack = navigator();
    if (stack == nullptr || stack->routes().isEmpty()) {
        return nullptr;
    }
    return qobject_cast<MyHomePage*>(stack->routes().first()->widget());
}

// The first T shown inside `in`, with an object name that starts with `named` when given.
template <typename T>
T* visibleChild(QWidget* in, const QString& named = {}) {
    if (in == nullptr) {
        return nullptr;
    }
    for (T* child : in->findChildren<T*>()) {
        if (child->isVisible() && child->objectName().startsWith(named)) {
            return child;
        }
    }
    return nullptr;
}

// A person waits for the loading screen over `widget`'s window to go before pressing what lies under it.
inline void waitForLoadingGone(QWidget* widget) {
    waitFor(
        [widget] {
            const QWidget* loading = widget->window()->findChild<QWidget*>(QStringLiteral("loadingOverlay"));
            return loading == nullptr || !loading->isVisible();
        },
        QStringLiteral("the loading overlay gone"));
}

// A click at `at` (the centre when null) as a person's, once nothing loads over it: it lands on the
// control drawn there, which may be one inside `widget`; then a moment for what it started.
inline void tap(QWidget* widget, QPoint at = {}) {
    if (widget == nullptr) {
        fail(QStringLiteral("nothing to tap"));
        return;
    }
    waitForLoadingGone(widget);
    QWidget* landed = tap_probe::clickAsUser(widget, at);
    if (landed != widget && !widget->isAncestorOf(landed)) {
        std::fprintf(stderr, "tap on %s landed on %s\n", qPrintable(tap_probe::describe(widget)),
                     qPrintable(tap_probe::describe(landed)));
    }
    settle();
}

// Runs the event loop until the application quits; false (reported) when it does not within the
// cap or ends with another code than 0. `what` names the failure.
inline bool runUntilQuit(int capMs, const QString& what = QStringLiteral("the application did not quit")) {
    bool timedOut = false;
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(3);
    });
    cap.start(capMs);
    const int code = QCoreApplication::exec();
    if (timedOut || code != 0) {
        QStringList open;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                open << QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(' ') + window->objectName();
            }
        }
        fail(what + QStringLiteral(" (event loop result %1; windows open: %2)").arg(code).arg(open.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

// ---- the parent

// How a child run of this program ended, and what it wrote.
struct ChildRun {
    bool crashed = false;
    int exitCode = -1;
    bool timedOut = false;
    QString errors;
    QString output;

    bool testPassed() const { return output.contains(QStringLiteral("[  PASSED  ] 1 test")); }
};

// Runs this program again for the one test `filter`, in `environment` on the offscreen platform,
// and collects its output; killed after `capMs`. Every sanitizer report counts, the leak checker's
// at the child's exit too (work still pending when the application quits ends with it).
inline ChildRun runChild(const QString& filter, QProcessEnvironment environment, int capMs) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    // A server of the parent answers from its own thread; this loop only waits.
    while (child.state() != QProcess::NotRunning && timer.elapsed() < capMs) {
        child.waitForFinished(100);
        run.errors += QString::fromUtf8(child.readAllStandardError());
        run.output += QString::fromUtf8(child.readAllStandardOutput());
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
        run.timedOut = true;
    }
    run.errors += QString::fromUtf8(child.readAllStandardError());
    run.output += QString::fromUtf8(child.readAllStandardOutput());
    run.crashed = child.exitStatus() != QProcess::NormalExit;
    run.exitCode = child.exitCode();
    return run;
}

// What in a child's error output is a fault: a failure line, a sanitizer report, a crash report.
inline QStringList faultLines(const QString& errors) {
    const QStringList markers = {failureMarker(),
                                 QStringLiteral("AddressSanitizer"),
                                 QStringLiteral("LeakSanitizer"),
                                 QStringLiteral("runtime error:"),
                                 QStringLiteral("corrupted"),
                                 QStringLiteral("double free"),
                                 QStringLiteral("Segmentation fault")};
    QStringList lines;
    for (const QString& line : errors.split(QLatin1Char('\n'))) {
        for (const QString& marker : markers) {
            if (line.contains(marker)) {
                lines << line;
                break;
            }
        }
    }
    return lines;
}

}  // namespace window_walk
