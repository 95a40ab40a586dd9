// quillbook: the desktop host. Makes the main window, starts the engine on the application library
// found in the data folder beside the executable, shows the window at the first frame and runs the
// event loop until the window closes.
#include "engine/guarded_application.h"
#include "engine/host_window.h"
#include "engine/qt_engine_view.h"
#include "runner/core/host_core.h"

#include <QFile>

#include <cstdio>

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
