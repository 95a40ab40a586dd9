/*
 * Names, titles and places the main window from the header's constants.
 */
#include "engine/host_window.h"

HostWindow::HostWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hostWindow"));
    setWindowTitle(QStringLiteral("quillbook"));
    setGeometry(originX, originY, width, height);
}
