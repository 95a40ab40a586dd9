// The application walk: the real application in the host's window (offscreen), started through its
// entry point as the host starts it, against the loopback server with the demo. It signs in as a
// new user would, visits every bottom tab, every home menu entry, each demo ledger and every route of
// the route table, presses Escape and goes back on each, and quits. Each walk runs in a child process
// of this program: a crash, a sanitizer report or a Qt warning about a deleted object on the way,
// or on the way out after the event loop ended, fails the test.

#include "tests/app/walk/walk_steps.h"

namespace {

using namespace app_walk;

const char* const kWalkVariable = "QB_APP_WALK";
const char* const kWalkNameVariable = "QB_APP_WALK_NAME";

// ---- the child: the application and the walk

// Qt's warnings that name an object used after its end (or a null one where one was expected).
const QStringList kDeletedObjectWarnings = {
    QStringLiteral("deleted"), QStringLiteral("destroyed"), QStringLiteral("dangling"),
    QStringLiteral("nullptr parameter"), QStringLiteral("null receiver"), QStringLiteral("null sender"),
};

QtMessageHandler walkParentHandler = nullptr;

void walkMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        for (const QString& word : kDeletedObjectWarnings) {
            if (message.contains(word, Qt::CaseInsensitive)) {
                std::fprintf(stderr, "%s%s\n", qPrintable(failureMarker()), qPrintable(message));
                break;
            }
        }
    }
    if (walkParentHandler != nullptr) {
        walkParentHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

// The application's log as its logging facade hands it on: a line telling that a widget read the
// localization layer from outside it fails the walk, whatever logger (or filter) is behind.
class WalkLogWatch : public AbstractLogger {
public:
    explicit WalkLogWatch(std::shared_ptr<AbstractLogger> inner) : _inner(std::move(inner)) {}
    void d(const QString& text) override {
        if (_inner) {
            _inner->d(text);
        }
    }
    void w(const QString& text) override {
        if (_inner) {
            _inner->w(text);
        }
    }
    void e(const QString& text) override {
        if (text.contains(QLatin1String("no localization layer above"))) {
            std::fprintf(stderr, "%s%s\n", qPrintable(failureMarker()), qPrintable(text));
        }
        if (_inner) {
            _inner->e(text);
        }
    }

private:
    std::shared_ptr<AbstractLogger> _inner;
};

}  // namespace

// One walk, when the walk tests start this program as their child.
TEST(AppWalkChild, Run) {
    const QByteArray config = qgetenv(kWalkVariable);
    if (config.isEmpty()) {
        GTEST_SKIP() << "a walk of AppWalkTest";
    }
    const QStringList parts = QString::fromUtf8(config).split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 2) << config.toStdString();
    const QString root = parts.at(0);
    const QString how = parts.at(1);
    // Runs of one case that must find the data of the run before share a name (and so a folder).
    if (const QString name = qEnvironmentVariable(kWalkNameVariable); !name.isEmpty()) {
        QCoreApplication::setApplicationName(name);
    }

    walkParentHandler = qInstallMessageHandler(walkMessageHandler);
    ServiceRegistry& registry = ServiceRegistry::instance();
    registry.put(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("develop"), QString(), root, root, root}), true);
    registry.put(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}), true);
    // The application itself in the window, as a product run shows it: the develop run's device
    // preview would draw it in a scene of its own (its start-up is app_start's test).
    registry.put(std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{false}), true);
    // No browser opens from the walk: the web page and the links hand their addresses to nobody.
    registry.put<UrlLauncher>(std::make_shared<RecordingLauncher>(), true);
    // Pages slide as they do for users (tests swap them at once unless they ask).
    PageStack::setTransitionDuration(PageStack::kTransitionMs);

    // As the host does it: the window, the entry point, then the window shown.
    HostWindow window;
    const char* const arguments[] = {nullptr};
    ASSERT_EQ(quillbook_app_main(&window, 0, arguments), 0);
    registry.put<AbstractLogger>(std::make_shared<WalkLogWatch>(Log::logger()), true);
    window.show();

    // Bob signs in and leaves at once; started again, he is signed in and his pending invitation
    // comes while the splash waits.
    if (how == QStringLiteral("invitationSignIn")) {
        signIn(window, QStringLiteral("13800000002"), QStringLiteral("demo-bob-2024"), 2);
        quitByClosingTheWindow(window);
        return;
    }
    if (how == QStringLiteral("invitationRestart")) {
        answerTheInvitation(window);
        quitByClosingTheWindow(window);
        return;
    }
    if (!signIn(window, QStringLiteral("13800000001"), QStringLiteral("demo-alice-2024"))) {
        return;
    }
    if (how == QStringLiteral("walk")) {
        walkTabs();
        walkMenu();
        walkRoomWithPill();
        walkLedgers();
        walkRoutes();
        walkLocationDemo();
        walkStatistics();
        walkChargePictures();
        quitByDoubleBack();
    } else if (how == QStringLiteral("random")) {
        for (quint32 seed : {1u, 2u, 3u}) {
            randomWalk(window, seed, 150);
        }
        quitByClosingTheWindow(window);
    } else {
        quitByClosingTheWindow(window);
    }
}

namespace {

// ---- the parent: the server and the child

using WalkRun = ChildRun;

WalkRun runWalkOn(qbtest::LoopbackServer& server, const QString& how, const QString& name = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!name.isEmpty()) {
        environment.insert(QString::fromLatin1(kWalkNameVariable), name);
    }
    environment.insert(QString::fromLatin1(kWalkVariable),
                       QString::fromStdString(server.rootUrl()) + QLatin1Char(' ') + how);
    WalkRun run = runChild(QStringLiteral("AppWalkChild.Run"), environment, 120000);
    if (run.timedOut) {
        run.errors += QStringLiteral("\n(the walk did not end within two minutes)");
    }
    if (!run.testPassed()) {
        run.errors += QStringLiteral("\n(the child's test did not pass)\n") + run.output.right(2000);
    }
    return run;
}

// A lunch of Alice's in her household with a photo and the place it was had, as the newest charge.
void addChargeWithPicture(qbtest::LoopbackServer& server) {
    const std::string root = server.rootUrl();
    server.edit([&](qbtest::ServerState& s) {
        const qbtest::UserRecord* alice = s.userByPhone("13800000001");
        qbtest::LedgerRecord* home = nullptr;
        for (auto& [id, ledger] : s.ledgers) {
            if (ledger.name == "我们家") {
                home = &ledger;
            }
        }
        if (alice == nullptr || home == nullptr) {
            ADD_FAILURE() << "no household of Alice's in the demo";
            return;
        }
        qbtest::UploadRecord photo;
        photo.key = "walk-lunch.svg";
        photo.contentType = "image/svg+xml";
        photo.bytes =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\">"
            "<rect width=\"640\" height=\"480\" fill=\"#f4e3c1\"/>"
            "<circle cx=\"320\" cy=\"250\" r=\"170\" fill=\"#ffffff\" stroke=\"#d9c9a8\" stroke-width=\"8\"/>"
            "<circle cx=\"280\" cy=\"220\" r=\"60\" fill=\"#e8a33d\"/>"
            "<rect x=\"330\" y=\"230\" width=\"110\" height=\"70\" rx=\"20\" fill=\"#7cb342\"/></svg>";
        s.uploads[photo.key] = photo;
        qbtest::ChargeSeed seed = qbtest::ChargeSeed::of(2, 4280, "expense_food_lunch",
                                                         QDateTime::currentDateTimeUtc().addSecs(-60));
        seed.desc = "午饭";
        seed.country = "中国";
        seed.province = "上海市";
        seed.city = "上海市";
        seed.latitude = 31.2304;
        seed.longitude = 121.4737;
        s.addCharge(home->familyId, s.memberIdOf(home->familyId, alice->userId), seed);
        qbtest::Json& item = home->messages.back().send["loadData"]["accountingItem"];
        item["imageKeyList"] = qbtest::Json::array({root + "/files/" + photo.key});
        item = qbtest::ServerState::normalizeAccountingItem(item, s.uploads);
    });
}

WalkRun runWalk(const QString& how) {
    qbtest::LoopbackServer server;
    EXPECT_TRUE(server.start());
    server.seedDemo();
    addChargeWithPicture(server);
    return runWalkOn(server, how);
}

// The child's whole error output goes to a file (its log is long); a failure shows its last lines.
QString keepWalkLog(const QString& how, const QString& errors) {
    const QString folder = qEnvironmentVariableIsEmpty("QB_TEST_OUTPUT") ? QDir::tempPath()
                                                                          : qEnvironmentVariable("QB_TEST_OUTPUT");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("app_walk_%1.log").arg(how));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(errors.toUtf8());
    }
    const QStringList lines = errors.split(QLatin1Char('\n'));
    return QStringLiteral("the child's error output is in %1; its end:\n").arg(path) +
           lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join(QLatin1Char('\n'));
}

// The log lines of pages built outside the localization layer they read (each page once).
QStringList pagesOutsideTheLayer(const QString& errors) {
    static const QRegularExpression line(QStringLiteral("no localization layer above (\\S+);"));
    QStringList pages;
    for (auto it = line.globalMatch(errors); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (!pages.contains(page)) {
            pages << page;
        }
    }
    return pages;
}

void expectClean(const WalkRun& run, const QString& how) {
    const QStringList faults = faultLines(run.errors);
    const std::string end = keepWalkLog(how, run.errors).toStdString();
    EXPECT_FALSE(run.crashed) << "the walk crashed\n" << end;
    EXPECT_EQ(run.exitCode, 0) << end;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << end;
    // Every page is built inside the localization layer it reads.
    const QStringList outside = pagesOutsideTheLayer(run.errors);
    EXPECT_TRUE(outside.isEmpty()) << "built outside the localization layer: "
                                   << outside.join(QStringLiteral(", ")).toStdString();
}

void expectCleanWalk(const QString& how) {
    expectClean(runWalk(how), how);
}

}  // namespace

// Sign in, every tab, menu entry, ledger and route, then the double back quits.
TEST(AppWalkTest, EveryScreenThenDoubleBack) {
    expectCleanWalk(QStringLiteral("walk"));
}

// Sign in, then the window is closed.
TEST(AppWalkTest, SignInThenCloseTheWindow) {
    expectCleanWalk(QStringLiteral("close"));
}

// Random taps and Escape on the signed-in application, from fixed seeds, then the window is closed.
TEST(AppWalkTest, RandomTapsAndEscape) {
    expectCleanWalk(QStringLiteral("random"));
}

// Bob, signed in from his last run, starts with an invitation pending: its dialog, asked for while
// the splash waits, shows over home and takes his answer.
TEST(AppWalkTest, PendingInvitationAtStartShowsOverHome) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.seedDemo();
    const QString name = QStringLiteral("quillbook-walk-%1-invitation").arg(QCoreApplication::applicationPid());
    expectClean(runWalkOn(server, QStringLiteral("invitationSignIn"), name), QStringLiteral("invitationSignIn"));
    expectClean(runWalkOn(server, QStringLiteral("invitationRestart"), name), QStringLiteral("invitationRestart"));
    // The children's own folders.
    QCoreApplication::setApplicationName(name);
    removeTestFolders({QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                       QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                       QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)});
}
