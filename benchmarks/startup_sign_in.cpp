// Prepares the signed-in case of the start-up benchmark (startup.py): runs the application as the
// host does, in the home folder the environment names, signs in with a phone and password once the
// sign-in page shows, and quits as a user closing the window would. The next start from that folder
// is a signed-in user's: the splash, then home with the user's ledgers.
//
//     startup_sign_in <phone> <password>      (the server of the build's develop root must answer)
//
// Exit code 0 when signed in; 1 when the application did not start, the sign-in failed or took longer
// than a minute.
#include "app/core/controller/user_controller.h"
#include "app/entry/app_entry.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "engine/guarded_application.h"
#include "engine/host_window.h"

#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int giveUpAfterMs = 60000;
constexpr int routeCheckMs = 50;

QCoro::Task<void> signInThenQuit(QWidget* window, QString phone, QString password, int* result) {
    UserController* user = ServiceRegistry::instance().find<UserController>();
    const bool signedIn = user != nullptr && co_await user->loginByPassword(std::move(phone), std::move(password));
    *result = signedIn ? 0 : 1;
    if (!signedIn) {
        std::fprintf(stderr, "startup_sign_in: the sign-in failed\n");
    }
    // Closing the window quits; start-up's exit routine commits the stored profile.
    window->close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_sign_in <phone> <password>\n");
        return 2;
    }
    GuardedApplication application(argc, argv);
    // The bundle's name: the same data folder and credential store as the application's.
    QCoreApplication::setApplicationName(QStringLiteral("quillbook"));
    ServiceRegistry::instance().put(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}),
                                    true);
    HostWindow window;
    const char* const arguments[] = {nullptr};
    if (quillbook_app_main(&window, 0, arguments) != 0) {
        return 1;
    }
    window.show();

    int result = 1;
    const QString phone = QString::fromLocal8Bit(argv[1]);
    const QString password = QString::fromLocal8Bit(argv[2]);
    QTimer routeCheck;
    QObject::connect(&routeCheck, &QTimer::timeout, &window, [&] {
        if (RouteMapBase::currentRouteText() == QStringLiteral("/login")) {
            routeCheck.stop();
            startGuarded(signInThenQuit(&window, phone, password, &result), QStringLiteral("startup_sign_in"));
        }
    });
    routeCheck.start(routeCheckMs);
    QTimer::singleShot(giveUpAfterMs, &application, [] {
        std::fprintf(stderr, "startup_sign_in: no sign-in within a minute\n");
        QCoreApplication::exit(1);
    });
    const int loop = application.exec();
    return loop != 0 ? loop : result;
}
