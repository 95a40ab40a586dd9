#include "app/entry/app_entry.h"

#include <QWidget>

int quillbook_app_main(QWidget* window, int argc, const char* const* argv) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (window == nullptr) {
        return 1;
    }
    window->setWindowTitle(QStringLiteral("quillbook"));
    return 0;
}
