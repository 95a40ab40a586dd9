/*
 * Drives application start-up, the splash wait, sign-in and sign-out, error reporting and the
 * read-only storage case against a fake clock. A recording shell stands in for the application:
 * start-up calls its hooks, the hooks append what they saw to lists, and the tests compare those
 * lists with the recorded toasts, log lines, routes and life stage. Time moves when a test
 * advances the clock, so delays are checked to the millisecond. Storage, preferences, the message
 * set and the service registry are shared by the whole process, which is why the fixture closes,
 * replaces or resets them around start-up. Two smaller groups check the wording of error texts and
 * the lookup of shared state objects through the widget tree.
 */
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/locale/error_translator/error_translator.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/start/app_start_base.h"
#include "common/ui/start/scaffold_key.h"
#include "common/ui/start/state_store.h"
#include "common/ui/start/window_overlays.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/preference_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/stored_box.h"
#include "common/utils/storage/storage_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

// GoogleTest finds this by argument-dependent lookup, and QString lives in the global namespace,
// so the function has to stay outside the unnamed namespace below. It makes failed comparisons
// print readable text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Keeps log lines in memory, with a one-letter level prefix, so that tests can match both the
// level and the text.
class RecordingLogger : public AbstractLogger {
public:
    void d(const QString& text) override { add(QStringLiteral("d: ") + text); }
    void w(const QString& text) override { add(QStringLiteral("w: ") + text); }
    void e(const QString& text) override { add(QStringLiteral("e: ") + text); }
    void add(const QString& line) {
        lines << line;
        // Stamped with the fake clock. Entry i of times belongs to entry i of lines, so a test
        // that goes on to use timesOf must clear both lists together.
        times << Clock::instance().elapsedMs();
    }
    QList<qint64> timesOf(const QString& line) const {
        QList<qint64> out;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] == line) {
                out << times[i];
            }
        }
        return out;
    }
    // Matches by prefix, so "e: quillbook:" counts detail records whatever error text follows.
    int count(const QString& prefix) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }));
    }
    QStringList lines;
    QList<qint64> times;
};

class TestVars : public AppGlobalVarsBase {};

class TestRouteMap : public RouteMapBase {
public:
    // Three routes have a page builder; the web and local test page routes are named without one.
    // Registering the instance is what lets the static RouteMapBase calls in the tests reach this
    // map.
    TestRouteMap()
        : RouteMapBase({page("/splash"), page("/home"), page("/login")},
                       RouteNames{"/splash", "/home", "/login", "/web", "/setting/local_test_page"}) {
        registerInstance(this);
    }

private:
    static RoutePage page(const char* name) {
        const QString path = QString::fromLatin1(name);
        // The path is captured by value because the builder runs after page() has returned. The
        // new widget belongs to the parent it is given.
        return {path, [path](QWidget* parent) {
                    auto* w = new QWidget(parent);
                    w->setObjectName(path);
                    return w;
                }};
    }
};

// Records each hook with the life stage it saw.
class TestShell : public AppStartBase {
public:
    // Adds two entries to calls before it creates the variables, so the first one reads
    // "onAppStart:-": no global variables exist yet. The title messages are set here because the
    // window title is already expected to be in place when onAppInit begins.
    QCoro::Task<void> onAppStart() override {
        calls << QStringLiteral("onAppStart:") + stageText();
        calls << QStringLiteral("storage:") + QString::number(StorageUtil::isInitialized()) +
                     QStringLiteral(" locale:") + QString::number(ServiceRegistry::instance().isRegistered<LocaleModel>());
        vars = std::make_unique<TestVars>();
        LocaleMessages::set(QStringLiteral("APP_TITLE"), {{QStringLiteral("zh"), QStringLiteral("羽毛账本")},
                                                          {QStringLiteral("en"), QStringLiteral("Quillbook")}});
        co_return;
    }
    // The first entry is written before the delay, so it is already in calls when appStart
    // returns. The routes are made before the delay too, since onAppRun navigates with them. A
    // failure set by initThrows surfaces after initMs, not at once.
    QCoro::Task<void> onAppInit() override {
        calls << QStringLiteral("onAppInit:") + stageText() + QStringLiteral(":") + mainWindow()->windowTitle();
        routes = std::make_unique<TestRouteMap>();
        co_await Clock::delay(initMs);
        if (initThrows) {
            throw std::runtime_error("init failed");
        }
        calls << QStringLiteral("onAppInit done");
    }
    // The stage is noted before it is changed, which is how a test can see that start-up had
    // reached "initialized". The page stack is handed to runApp first and navigated afterwards, so
    // "/splash" has a stack to appear in.
    void onAppRun() override {
        calls << QStringLiteral("onAppRun:") + stageText();
        vars->changeAppLifeStage(AppLifeStage::showing);
        stack = new PageStack;
        stack->addObserver(std::make_shared<PageStackNavigatorObserver>());
        runApp(stack);
        routes->offAllNamed(QStringLiteral("/splash"));
    }
    QCoro::Task<bool> loadingUserData() override {
        // Counted before the wait, so a load that later throws or never finishes is counted as
        // well. loadMs is also the time until a failure.
        ++loads;
        co_await Clock::delay(loadMs);
        if (loadThrows) {
            throw std::runtime_error("load failed");
        }
        co_return true;
    }
    void gotoFirstPage() override { firstPageAt << Clock::instance().elapsedMs(); }
    void onAppInitFailed(std::exception_ptr error) override {
        calls << QStringLiteral("onAppInitFailed:") + GuardedZone::describe(error);
    }
    // The return value decides about the toast: with handleAll true the error counts as handled
    // and no toast appears, but it is still logged.
    bool handleExceptions(std::exception_ptr error) override {
        handled << GuardedZone::describe(error);
        return handleAll;
    }
    // The application's catalogue texts, in the shell of the tests.
    QString signInRequiredText() const override {
        return LocaleMessages::isCurrentZh() ? QStringLiteral("您需要先注册登录，才能使用本服务")
                                             : QStringLiteral("You must login first.");
    }

    // runApp puts the stack under the main window, which outlives the shell, so the shell has to
    // take it down itself. The body runs before the members are destroyed, so the stack goes while
    // the routes and variables still exist.
    ~TestShell() override { delete stack.data(); }

    // Gives "-" while no global variables exist, so hooks can call it at any point of start-up.
    QString stageText() const {
        const AppGlobalVarsBase* v = AppGlobalVarsBase::instance();
        return v == nullptr ? QStringLiteral("-") : enumName(v->appLifeStage());
    }

    QStringList calls;
    QStringList handled;
    QList<qint64> firstPageAt;
    int initMs = 200;
    bool initThrows = false;
    int loadMs = 300;
    bool loadThrows = false;
    bool handleAll = false;
    int loads = 0;
    std::unique_ptr<TestVars> vars;
    std::unique_ptr<TestRouteMap> routes;
    // A QPointer turns null if the window, as parent, has already deleted the stack; the delete in
    // the destructor then does nothing.
    QPointer<PageStack> stack;
};

// Throws from its event handler, as a view might while painting or handling a click.
class ThrowingView : public QObject {
protected:
    // Throws for QEvent::User alone. Other events, such as the queued call that later shows the
    // application still runs, go on to QObject::event.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::runtime_error("view broke");
        }
        return QObject::event(e);
    }
};

// Holds one window, shell, logger and toast recorder per test. The service scopes are declared
// before the window and the shell, so they are destroyed after them, and whatever start-up
// registered stays available while those two are torn down.
class StartTest : public ::testing::Test {
protected:
    // One clock for the suite: the storage keeps its commit timer from one test to the next.
    static void SetUpTestSuite() { fakeClock = new FakeClock; }

    static void TearDownTestSuite() {
        // Storage goes before the clock is deleted, because its commit timer still depends on that
        // clock.
        StorageUtil::shutdown();
        SharedPreferenceUtils::close();
        delete fakeClock;
    }

    void SetUp() override {
        window.resize(1000, 700);
        window.show();
        // Start-up loads the preferences itself (step 6).
        SharedPreferenceUtils::close();
    }

    void TearDown() override {
        shell.reset();
        // No event loop runs here, so objects given to deleteLater would stay alive unless their
        // deferred deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // From now on toasts and log lines are recorded (over what start-up registered).
    void record() {
        ServiceRegistry::instance().put<ToastPresenter>(toasts);
        ServiceRegistry::instance().put<AbstractLogger>(logger);
    }

    // Runs appStart and the clock until start-up has finished; then records toasts and logs.
    void startAndFinish() {
        // Repeated from SetUp because a test may start a second shell, and the previous start has
        // opened the preferences again.
        SharedPreferenceUtils::close();
        shell->appStart(&window);
        clock.advance(shell->initMs);
        // Comes after appStart so that the recorders replace what start-up put in the registry.
        // Toasts and log lines from start-up itself are therefore not in the lists.
        record();
        // An empty profile means signed out. Without it, a profile saved by an earlier test with
        // isLogined true could carry over. The language is then fixed to Chinese, since start-up
        // takes it from the locale model and the expected texts are Chinese.
        runTask(SharedPreferenceUtils::saveUserProfileJson({}));
        LocaleMessages::setup(QStringLiteral("zh"));
    }

    // Gives the clock's time at which the splash wait began.
    qint64 startSplash() {
        startAndFinish();
        shell->vars->changeAppLifeStage(AppLifeStage::showSplash);
        // Read before the wait begins, while the clock stands still, so check times can be given
        // relative to it: a first check at start + 500.
        const qint64 start = clock.elapsedMs();
        runTask(shell->doSplashWaitLoading());
        return start;
    }

    static FakeClock* fakeClock;
    // Bound when the fixture is constructed, which GoogleTest does after SetUpTestSuite, so the
    // pointer is already set.
    FakeClock& clock = *fakeClock;
    // What start-up and the test register (the logger, the presenter) goes with the test.
    ScopedService<AbstractLogger> loggerScope{std::shared_ptr<AbstractLogger>()};
    ScopedService<ToastPresenter> toastScope{std::shared_ptr<ToastPresenter>()};
    QWidget window;
    std::unique_ptr<TestShell> shell = std::make_unique<TestShell>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingToast> toasts = std::make_shared<RecordingToast>();
};

FakeClock* StartTest::fakeClock = nullptr;

TEST_F(StartTest, StepsRunInOrderAndOnAppRunFollowsOnAppInit) {
    shell->appStart(&window);
    // appStart has returned; onAppInit is still running.
    ASSERT_EQ(shell->calls.size(), 3);
    // The three entries prove the order: no variables at onAppStart although storage and locale
    // are ready, then the stage "initializing" with the window title already set.
    EXPECT_EQ(shell->calls[0], QStringLiteral("onAppStart:-"));
    EXPECT_EQ(shell->calls[1], QStringLiteral("storage:1 locale:1"));
    EXPECT_EQ(shell->calls[2], QStringLiteral("onAppInit:initializing:") + shell->vars->appTitle());
    // The message set is the locale model's language, and the title comes from it.
    EXPECT_EQ(LocaleMessages::currentCode(), LocaleModel::getLocaleName());
    EXPECT_TRUE(shell->vars->appTitle().startsWith(LocaleMessages::isCurrentZh() ? QStringLiteral("羽毛账本")
                                                                                 : QStringLiteral("Quillbook")));
    EXPECT_NE(Log::logger(), nullptr);

    // With initMs at 200 the clock stops at 199, where nothing may have changed, and the next
    // millisecond must bring both the end of onAppInit and onAppRun.
    clock.advance(shell->initMs - 1);
    EXPECT_EQ(shell->calls.size(), 3);
    clock.advance(1);
    EXPECT_EQ(shell->calls.mid(3), QStringList({"onAppInit done", "onAppRun:initialized"}));
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::showing);
    ASSERT_NE(shell->stack, nullptr);
    EXPECT_EQ(shell->stack->parentWidget(), &window);
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/splash"));
}

TEST_F(StartTest, OnAppRunNeverRunsWhenOnAppInitThrows) {
    shell->initThrows = true;
    shell->appStart(&window);
    // The recorders go in after appStart has registered its own services but before the clock
    // reaches the throw, so the failure's toast and log line are caught.
    record();
    clock.advance(shell->initMs);
    EXPECT_FALSE(shell->calls.contains(QStringLiteral("onAppRun:initialized")));
    EXPECT_TRUE(shell->calls.contains(QStringLiteral("onAppInitFailed:init failed")));
    // A failed start does not move on: the stage stays where onAppInit found it.
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::initializing);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("内部错误：init failed")});
    EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: init failed")));
}

TEST_F(StartTest, ErrorsFromTasksAndEventHandlersAreLoggedAndToastedUnlessHandled) {
    startAndFinish();
    auto failing = []() -> QCoro::Task<void> {
        co_await Clock::delay(10);
        throw std::runtime_error("task broke");
    };
    ThrowingView view;
    // Both rounds expect the same log lines and the same two calls of handleExceptions; only the
    // toasts differ. The lists are cleared so that the second round cannot pass on entries from
    // the first.
    for (bool handled : {false, true}) {
        shell->handleAll = handled;
        toasts->shown.clear();
        logger->lines.clear();
        shell->handled.clear();

        // The label "sync" is what later appears as the place of the error, in "stack: sync" and
        // "at sync".
        startGuarded(failing(), QStringLiteral("sync"));
        clock.advance(10);
        QCoreApplication::postEvent(&view, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&view);

        EXPECT_EQ(shell->handled, QStringList({"task broke", "view broke"}));
        if (handled) {
            EXPECT_TRUE(toasts->shown.empty());
        } else {
            ASSERT_EQ(toasts->shown.size(), 2u);
            EXPECT_EQ(toasts->shown[0].text, QStringLiteral("内部错误：task broke"));
            EXPECT_EQ(toasts->shown[1].text, QStringLiteral("内部错误：view broke"));
            EXPECT_EQ(toasts->shown[1].kind, ToastKind::error);
        }
        // The task's error: the error, where it surfaced, and (an exception proper) the details.
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: task broke")));
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: stack: sync")));
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: quillbook: task broke\n  at sync")));
        // The view's error: the details' text, then the details.
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: view broke")));
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: quillbook: view broke\n  at event handler")));
    }
    // The application keeps running: events still arrive.
    bool delivered = false;
    QMetaObject::invokeMethod(&view, [&] { delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(&view);
    EXPECT_TRUE(delivered);
}

// The error toast shows "内部错误：" and the error's text in either language; a known error still gets
// its short message from the error toast's translation.
TEST(StartErrorText, AnUnhandledErrorIsShownAfterTheInternalErrorPrefix) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        LocaleMessages::setup(QString::fromLatin1(language));
        // The "%1" has to come through unchanged: an error text may contain placeholders of its
        // own, and they must not be filled in or lost when the prefix is added.
        EXPECT_EQ(AppStartBase::userErrorText(QStringLiteral("boom %1")), QStringLiteral("内部错误：boom %1"));
        const QString refused = QStringLiteral("Connection refused while connecting to http://10.0.0.7/api");
        // The prefix must not hide a known error from the translator, so both forms have to give
        // the same message. The next check makes sure the translator really recognises this text
        // and does not just hand it back.
        EXPECT_EQ(tryMatchErrorTranslator(AppStartBase::userErrorText(refused)), tryMatchErrorTranslator(refused));
        EXPECT_NE(tryMatchErrorTranslator(refused), refused);
    }
    // The message set is shared by the process, so the language is put back to Chinese for the
    // tests that follow.
    LocaleMessages::setup(QStringLiteral("zh"));
}

// A run that saves nothing tells why in the cause's own words, in either language: only a folder
// that cannot be written is called read-only.
TEST(StartErrorText, EachCauseOfARunThatSavesNothingHasItsOwnWords) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        LocaleMessages::setup(QString::fromLatin1(language));
        const QString readOnly = KitText::dataFolderReadOnly.text();
        EXPECT_EQ(AppStartBase::writeRefusalText(WriteRefusal::readOnly), readOnly);
        // Starts with the read-only text, so the loop proves that the other three causes differ
        // from it and from one another. The set is new for each language.
        QSet<QString> seen{readOnly};
        for (const WriteRefusal cause : {WriteRefusal::diskFull, WriteRefusal::ioError, WriteRefusal::other}) {
            const QString text = AppStartBase::writeRefusalText(cause);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(seen.contains(text)) << text.toStdString();
            seen.insert(text);
        }
    }
    LocaleMessages::setup(QStringLiteral("zh"));
}

TEST_F(StartTest, AProgrammingErrorInATaskLogsNoDetailsRecord) {
    startAndFinish();
    startGuarded([]() -> QCoro::Task<void> {
        co_await Clock::delay(1);
        // std::out_of_range is a std::logic_error, unlike the std::runtime_error thrown in the
        // other tests. The error is still logged and toasted, but the "quillbook:" details record
        // must be missing.
        throw std::out_of_range("index 3");
    }(), QStringLiteral("list"));
    clock.advance(1);
    EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: index 3")));
    EXPECT_EQ(logger->count(QStringLiteral("e: quillbook:")), 0);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("内部错误：index 3")});
}

TEST_F(StartTest, ConsoleLinesCarryTheTimeStamp) {
    QStringList printed;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the local
    // list. It reaches the list through this static pointer, which is set anew on each run.
    static QStringList* sink = nullptr;
    sink = &printed;
    const QtMessageHandler outer =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) { *sink << line; });
    clock.setNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 12)));
    AppStartBase::collectLog([&](const QString& line) { printed << line; }, QStringLiteral("direct"));
    // The test's handler is installed first, so the shell's stamped lines end up in it. Destroying
    // the shell must end the stamping, which is why "after" is expected bare.
    shell->catchException([]() -> QCoro::Task<void> { co_return; });
    qInfo("hello %d", 1);
    shell.reset();
    qInfo("after");
    // Restored before the test returns, because the handler writes to a local list that is about
    // to go away.
    qInstallMessageHandler(outer);
    EXPECT_EQ(printed, QStringList({"2024-05-06 07:08:09.012 direct", "2024-05-06 07:08:09.012 hello 1", "after"}));
}

TEST_F(StartTest, SplashGoesOnAtTheFirstCheckAfterQuickLoading) {
    shell->loadMs = 300;
    const qint64 start = startSplash();
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::dataLoading);
    // Loading ends at 300 ms, yet the shell does not go on until the check at 500 ms. At 499 ms
    // the data is loaded and no first page has been asked for.
    clock.advance(499);
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::dataLoaded);
    EXPECT_TRUE(shell->firstPageAt.isEmpty());
    // Running far past the check shows that the first page is asked for once and not again by a
    // later check.
    clock.advance(5000);
    EXPECT_EQ(shell->firstPageAt, QList<qint64>({start + 500}));
}

TEST_F(StartTest, SplashChecksEvery600MsAndGivesUpAtTenSeconds) {
    for (bool throws : {false, true}) {
        shell = std::make_unique<TestShell>();
        // Two ways of never becoming loaded: a load of 60 s that outlasts the 20 s run, and one
        // that throws after 2 s. In both the stage stays at dataLoading and the wait runs to its
        // limit.
        shell->loadMs = 60000;
        shell->loadThrows = throws;
        if (throws) {
            shell->loadMs = 2000;
        }
        const qint64 start = startSplash();
        // Both lists are emptied together to keep them aligned, and so that the second round does
        // not count the 17 checks of the first.
        logger->lines.clear();
        logger->times.clear();
        clock.advance(20000);

        QList<qint64> checks;
        for (qint64 t : logger->timesOf(QStringLiteral("d: 准备跳转页面 AppLifeStage.dataLoading"))) {
            checks << t - start;
        }
        // Checks fall at 500 + 600 × n ms. The 16th is at 9500, still under ten seconds, so one
        // more wait follows; the 17th, at 10100, is the first past the limit. That gives 17
        // checks, 16 "wait longer" lines and a move at 10100 rather than at 10000.
        ASSERT_EQ(checks.size(), 17);
        EXPECT_EQ(checks.mid(0, 3), QList<qint64>({500, 1100, 1700}));
        EXPECT_EQ(checks.back(), 10100);
        EXPECT_EQ(logger->count(QStringLiteral("d: 再等上一会。。。还未初使完成")), 16);
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("d: 等待初使化超时")));
        ASSERT_EQ(shell->firstPageAt.size(), 1);
        EXPECT_EQ(shell->firstPageAt[0] - start, 10100);
        EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::dataLoading);
        if (throws) {
            // The toast list is not cleared between rounds, so the exact match also shows that the
            // slow load of the first round raised no toast.
            EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("内部错误：load failed")});
        }
        shell.reset();
    }
}

TEST_F(StartTest, CheckIfLoginedWhileSignedOutTurnsToTheSignInPageLater) {
    startAndFinish();
    EXPECT_FALSE(shell->checkIfLogined());
    // The call returns false at once, but the toast and the change of page come 100 ms later:
    // nothing at 99 ms, both at 100.
    clock.advance(99);
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/splash"));
    clock.advance(1);
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("您需要先注册登录，才能使用本服务"));
    EXPECT_EQ(toasts->shown[0].milliseconds, 3000);
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::gotoLogin);
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/login"));
    // The sign-in page replaces the whole stack, so there is no splash page left to go back to.
    EXPECT_EQ(shell->stack->routes().size(), 1);

    LocaleMessages::setup(QStringLiteral("en"));
    shell->checkIfLogined();
    clock.advance(100);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("You must login first."));

    runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("isLogined"), true}}));
    toasts->shown.clear();
    // With a signed-in profile the call returns true and must schedule nothing, hence the long
    // advance before the toast list is checked.
    EXPECT_TRUE(shell->checkIfLogined());
    clock.advance(1000);
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(StartTest, SignInLoadsThenGoesHomeAndSignOutFlushesTheBoxes) {
    startAndFinish();
    // The task is started and kept, the clock is moved past the load, and only then is the result
    // collected, since the load waits on the fake clock.
    auto afterLogin = shell->doAfterUserLogined();
    clock.advance(shell->loadMs);
    runTask(std::move(afterLogin));
    EXPECT_EQ(shell->loads, 1);
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::gotoHome);
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/home"));

    auto key = shell->makeMainScaffoldKey();
    EXPECT_EQ(key->debugLabel(), QStringLiteral("mainScaffoldKey"));
    EXPECT_EQ(shell->mainScaffoldKey(), key);

    auto box = runTask(StorageUtil::openAsync(QStringLiteral("logout-test")));
    runTask(box->write(QStringLiteral("k"), StorageValue(QStringLiteral("v"))));
    // Makes sure the write is still waiting for its commit; otherwise the check after sign-out
    // would prove nothing about the flush.
    ASSERT_TRUE(StorageUtil::database()->hasPendingChanges());
    EXPECT_TRUE(runTask(shell->doUserLogout()));
    EXPECT_FALSE(StorageUtil::database()->hasPendingChanges());
    EXPECT_EQ(shell->mainScaffoldKey(), nullptr);
    EXPECT_EQ(shell->vars->appLifeStage(), AppLifeStage::gotoLogin);
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/login"));
}

// The data folder can be read but not written: start-up shows what it holds and tells the user once,
// in the language of the run, that nothing of this run is saved.
TEST_F(StartTest, ADataFolderThatCanOnlyBeReadIsShownAndToldOnce) {
    // Storage stays open from one test to the next, so it is released first. The folder can then
    // be opened writable to prepare it, and read-only afterwards.
    StorageUtil::shutdown();
    SharedPreferenceUtils::close();
    const QString folder = LocalDatabase::defaultFolder();
    {
        runTask(SharedPreferenceUtils::init());
        SharedPreferenceUtils::store()->database()->box(StorageUtil::kCommonBoxName)->put(
            QStringLiteral("_iconlist"), QStringLiteral("icons of the last run"));
        SharedPreferenceUtils::close();
    }
    // Closing the preferences has put the data on disk, so these bytes are the reference for the
    // comparison at the end. An unreadable file gives an empty array, which the assertion below
    // rejects.
    const QByteArray before = [&] {
        QFile file(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    // Held, so that start-up finds this one (root writes any file: a test cannot take the right away).
    DatabaseOptions readOnly;
    readOnly.readOnly = true;
    auto database = LocalDatabase::forFolder(folder, readOnly);
    ASSERT_TRUE(database->isReadOnly());

    // Registered before appStart, unlike in record(), because the notice under test is raised
    // during start-up itself.
    ServiceRegistry::instance().put<ToastPresenter>(toasts);
    shell->appStart(&window);
    clock.advance(shell->initMs);
    runTask(StorageUtil::openListAsync({}));
    EXPECT_EQ(StorageUtil::commonBox()->read<QString>(QStringLiteral("_iconlist")),
              QStringLiteral("icons of the last run"));
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, KitText::dataFolderReadOnly.text());

    // Saves are refused after that without another word.
    runTask(StorageUtil::commonBox()->write(QStringLiteral("_iconlist"), StorageValue(QStringLiteral("new"))));
    // False reports that the flush was refused. The toast count must still be one after another
    // second.
    EXPECT_FALSE(runTask(StorageUtil::flushAll()));
    clock.advance(1000);
    EXPECT_EQ(toasts->shown.size(), 1u);

    shell.reset();
    StorageUtil::shutdown();
    SharedPreferenceUtils::close();
    // The held database is released last, and the file is read after that, so a write made while
    // closing would show up as a difference too.
    database.reset();
    QFile file(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Notes the windows start-up lays its overlays over.
class RecordingOverlays : public WindowOverlays {
public:
    void install(QWidget* mainWindow) override { windows << mainWindow; }
    QList<QWidget*> windows;
};

TEST_F(StartTest, OverlaysGoOverTheMainWindowAndTestMessagesBecomeToastsWhileStartUpLives) {
    auto overlays = std::make_shared<RecordingOverlays>();
    // Has to be registered before start-up, which is when the overlays are installed. The scope
    // ends the registration with the test.
    ScopedService<WindowOverlays> registered(overlays);
    startAndFinish();
    EXPECT_EQ(overlays->windows, QList<QWidget*>{&window});

    eventBus().fireMessage<XEvent::testMessage>(QStringLiteral("hello"));
    // The message arrives through the event queue, so the toast appears only once posted events
    // are sent.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("XEvent.testMessage, hello"));
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::plain);

    // The listener ends with the start-up object.
    shell.reset();
    eventBus().fireMessage<XEvent::testMessage>(QStringLiteral("again"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toasts->shown.size(), 1u);
}

// Q_OBJECT gives this type and the next their own meta-objects, so they can be told apart at run
// time. Being declared in a source file, they need the moc output included at the end.
class ThemeState : public QObject {
    Q_OBJECT
};
class TabState : public QObject {
    Q_OBJECT
};

TEST(StateStore, ProvidesObjectsToEveryViewBelow) {
    QWidget root;
    // With nothing to provide, no wrapper is made and the same widget comes back.
    EXPECT_EQ(StateStore::init(&root, {}), &root);

    auto* page = new QWidget;
    auto* child = new QWidget(page);
    ThemeState theme;
    TabState tabs;
    // With objects to provide, the result is a new widget that becomes the page's parent, so
    // deleting it also deletes the page and its child. The two state objects are locals declared
    // earlier and outlive it.
    std::unique_ptr<QWidget> store(StateStore::init(page, {&theme, &tabs}));
    ASSERT_NE(store.get(), page);
    EXPECT_EQ(page->parentWidget(), store.get());
    EXPECT_EQ(StateStore::of<ThemeState>(child), &theme);
    EXPECT_EQ(StateStore::of<TabState>(child), &tabs);
    // The lookup works from a view upwards: root lies outside the wrapper, so it finds nothing and
    // gets null.
    EXPECT_EQ(StateStore::of<ThemeState>(&root), nullptr);
}

}  // namespace

#include "app_start_base_test.moc"
