/*
 * Applies window requests to the application's main window, which may not exist yet. A title or a
 * show request made too early is remembered, and setMainWindow carries it out once the window is
 * attached. The always-on-top request is not remembered: without a window it has no effect and
 * reports false.
 */
#include "common/ui/desktop_window/platform_import_desktop.h"

#include <QApplication>
#include <QMetaObject>

namespace {
// Shows and focuses the window once the event loop runs (it is ready to show then), not now.
void showAndFocusWhenReady(QWidget* window) {
    // The window is also the call's context, so Qt drops the queued call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(
        window,
        [window] {
            window->show();
            window->raise();
            window->activateWindow();
        },
        Qt::QueuedConnection);
}
}  // namespace

QCoro::Task<bool> PlatformImportDesktop::initWindowManager() {
    if (QWidget* window = mainWindow()) {
        showAndFocusWhenReady(window);
    } else {
        _showWhenReady = true;
    }
    co_return true;
}

void PlatformImportDesktop::setWindowTitle(const QString& title) {
    if (QWidget* window = mainWindow()) {
        window->setWindowTitle(title);
    } else {
        _pendingTitle = title;
    }
}

QCoro::Task<bool> PlatformImportDesktop::setAlwaysOnTop(bool onTop) {
    if (QWidget* window = mainWindow()) {
        const bool wasVisible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        // Changing the flags hides a shown window.
        if (wasVisible) {
            window->show();
        }
    }
    co_return co_await isAlwaysOnTop();
}

QCoro::Task<bool> PlatformImportDesktop::isAlwaysOnTop() {
    QWidget* window = mainWindow();
    co_return window != nullptr && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void PlatformImportDesktop::setMainWindow(QWidget* window) {
    _window = window;
    if (window == nullptr) {
        return;
    }
    // Null means no title is waiting; a title set to a non-null empty string is still applied.
    if (!_pendingTitle.isNull()) {
        window->setWindowTitle(_pendingTitle);
        _pendingTitle.clear();
    }
    if (_showWhenReady) {
        _showWhenReady = false;
        showAndFocusWhenReady(window);
    }
}

QWidget* PlatformImportDesktop::mainWindow() const {
    // The QPointer turns null when the window is destroyed, and the search below takes over.
    if (_window) {
        return _window.data();
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The exact type test leaves out dialogs, popups and tool tips, which are top-level
        // widgets too.
        if (widget->isWindow() && widget->windowType() == Qt::Window) {
            return widget;
        }
    }
    return nullptr;
}
