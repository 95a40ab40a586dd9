// A stand-in application library: fills the window with one label, or refuses to start when its
// first argument is "refuse".
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

extern "C" Q_DECL_EXPORT int quillbook_app_main(QWidget* window, int argc, const char* const* argv) {
    if (argc > 0 && std::strcmp(argv[0], "refuse") == 0) {
        return 1;
    }
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(QString::fromUtf8(argc > 0 ? argv[argc - 1] : "no arguments"), window));
    return 0;
}
