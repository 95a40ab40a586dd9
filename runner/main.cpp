// quillbook: the desktop host. Makes the main window, starts the engine on the application library
// found in the data folder beside the executable, shows the window at the first frame and runs the
// event loop until the window closes.
#include "engine/guarded_application.h"
#include "engine/host_window.h"
#include "engine/qt_engine_view.h"
#include "runner/core/host_core.h"

#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT end the application as closing its window does (a session ending, a service
// manager, Ctrl+C in the terminal): the handler only writes a byte, and the event loop closes the
// window when it reads it.
int quitSignalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitSignalPipe[0], &byte, 1);
}

void closeOnQuitSignals(QWidget* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitSignalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(quitSignalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(quitSignalPipe[1], &byte, 1);
        std::fprintf(stderr, "quillbook: asked to quit\n");
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    GuardedApplication application(argc, argv);

    std::vector<std::string> commandLine;
    for (const QString& a : QCoreApplication::arguments()) {
        commandLine.push_back(a.toStdString());
    }
    // From the executable's folder, not the working directory: a start from elsewhere finds the bundle.
    const EngineProject project = host::makeEngineProject(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), host::argumentsAfterProgram(commandLine));

    HostWindow window;
    closeOnQuitSignals(&window);
    QtEngineView view(&window);
    // The view draws into the window itself, so there is no child to attach.
    const bool started = host::startEngineView(
        view, HostWindow::width, HostWindow::height, project, [](EngineView::NativeWindow) {},
        [&window] {
            window.show();
            std::fprintf(stderr, "quillbook: window shown\n");
        });
    if (!started) {
        return 1;
    }
    application.exec();
    return 0;
}
