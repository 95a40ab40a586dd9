/*
 * Merges the application's state and one window's visibility into a single lifecycle word and
 * fires it on the event bus when it changes. Both sources lead to _update(), which works out the
 * word; _report() drops repeats.
 */
#include "app/core/init/app_lifecycle_watcher.h"

#include "common/utils/event/event_bus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

AppLifecycleWatcher::AppLifecycleWatcher(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Inactive does not count as hidden, so merely losing focus does not pause.
            _appHidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
            _update();
        });
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLifecycleWatcher::quitting);
    }
}

void AppLifecycleWatcher::watch(QWidget* window) {
    if (_window) {
        _window->removeEventFilter(this);
    }
    _window = window;
    if (window != nullptr) {
        window->installEventFilter(this);
    }
}

bool AppLifecycleWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            _update();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void AppLifecycleWatcher::_update() {
    // "detached" is final: a window hidden during quitting would otherwise report "paused" after
    // it.
    if (_state == QLatin1String("detached")) {
        return;
    }
    // Without a window, or once it is destroyed and the QPointer is null, only _appHidden decides.
    const bool windowAway = _window && (!_window->isVisible() || _window->isMinimized());
    _report(_appHidden || windowAway ? QStringLiteral("paused") : QStringLiteral("resumed"));
}

void AppLifecycleWatcher::quitting() {
    _report(QStringLiteral("detached"));
    // Runs the calls still queued for the bus now.
    QCoreApplication::sendPostedEvents(&eventBus(), QEvent::MetaCall);
}

void AppLifecycleWatcher::_report(const QString& state) {
    if (state == _state) {
        return;
    }
    _state = state;
    eventBus().fireMessage<XEvent::appLifecycleState>(state);
}
