// quillbook: the desktop host. Makes the main window, starts the application library found in the
// data folder beside the executable and runs the event loop until the window closes.
#include "engine/app_library.h"
#include "engine/guarded_application.h"
#include "engine/host_window.h"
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
    AppLibrary library;
    QString error;
    if (!library.load(QFile::decodeName(project.libraryPath.c_str()), &error)) {
        std::fprintf(stderr, "quillbook: cannot load the application library: %s\n", qPrintable(error));
        return 1;
    }
    if (library.run(&window, project.arguments) != 0) {
        std::fprintf(stderr, "quillbook: the application could not start\n");
        return 1;
    }
    window.show();
    application.exec();
    return 0;
}
