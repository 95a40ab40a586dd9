#include "engine/qt_engine_view.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

QtEngineView::QtEngineView(QWidget* window) : _window(window) {
    _window->installEventFilter(this);
}

QtEngineView::~QtEngineView() {
    if (_window) {
        _window->removeEventFilter(this);
    }
}

bool QtEngineView::create(int width, int height, const EngineProject& project) {
    QString error;
    if (!_library.load(QFile::decodeName(project.libraryPath.c_str()), &error)) {
        std::fprintf(stderr, "quillbook: cannot load the application library: %s\n", qPrintable(error));
        return false;
    }
    _window->resize(width, height);
    std::fprintf(stderr, "quillbook: starting the application with %zu arguments\n", project.arguments.size());
    for (std::size_t i = 0; i < project.arguments.size(); ++i) {
        std::fprintf(stderr, "quillbook: argument %zu: \"%s\"\n", i + 1, project.arguments[i].c_str());
    }
    if (_library.run(_window, project.arguments) != 0) {
        std::fprintf(stderr, "quillbook: the application could not start\n");
        return false;
    }
    _running = true;
    return true;
}

EngineView::NativeWindow QtEngineView::nativeWindow() const {
    return _running ? _window.data() : nullptr;
}

bool QtEngineView::registerPlugin(std::string_view name) {
    // A registrar for any name, as long as the engine runs.
    if (!_running) {
        return false;
    }
    _plugins.emplace_back(name);
    std::fprintf(stderr, "quillbook: plugin %zu registered: %s\n", _plugins.size(), _plugins.back().c_str());
    return true;
}

void QtEngineView::setNextFrameCallback(std::function<void()> callback) {
    _nextFrame = std::move(callback);
}

void QtEngineView::forceRedraw() {
    if (!_window) {
        return;
    }
    if (_window->isVisible()) {
        _window->update();
        return;
    }
    // Once the application's start-up queued events have run, draw the hidden window off screen: laid
    // out, polished and painted into a one-pixel device, so that the show paints at once, without a
    // window-sized picture beside the back buffer that the show makes anyway.
    QTimer::singleShot(0, this, [this] {
        if (_window) {
            QPixmap pixel(1, 1);
            _window->render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
            _frameDrawn();
        }
    });
}

std::optional<std::intptr_t> QtEngineView::handleWindowMessage(NativeWindow, unsigned, std::uintptr_t, std::intptr_t) {
    return std::nullopt;
}

void QtEngineView::reloadSystemFonts() {
    // Qt keeps no public way to rescan the installed fonts; setting the font again re-resolves it.
    std::fprintf(stderr, "quillbook: the installed fonts changed\n");
    QApplication::setFont(QApplication::font());
}

bool QtEngineView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Paint && _nextFrame) {
        // After the paint has been delivered.
        QMetaObject::invokeMethod(this, [this] { _frameDrawn(); }, Qt::QueuedConnection);
    }
    return false;
}

void QtEngineView::_frameDrawn() {
    if (auto callback = std::exchange(_nextFrame, nullptr)) {
        callback();
    }
}
