// quillbook: the desktop host. Makes the main window, starts the application library found in the
// data folder beside the executable and runs the event loop until the window closes.
#include "engine/app_library.h"
#include "engine/guarded_application.h"
#include "engine/host_window.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    GuardedApplication application(argc, argv);

    HostWindow window;
    const QString dataDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    AppLibrary library;
    QString error;
    if (!library.load(dataDir, &error)) {
        std::fprintf(stderr, "quillbook: cannot load the application library: %s\n", qPrintable(error));
        return 1;
    }
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (library.run(&window, arguments) != 0) {
        std::fprintf(stderr, "quillbook: the application could not start\n");
        return 1;
    }
    window.show();
    application.exec();
    return 0;
}
