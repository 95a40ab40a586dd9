/*
 * Tracks the free space one widget needs at the bottom and passes it on when it differs from the
 * last value. Resizes of the owner's window or the preview host's window, a new parent or a show
 * of the owner, and changed preview settings all lead to refresh. Because those windows and the
 * settings store can be replaced, refresh first renews what it watches and then reads the space.
 */
#include "app/page/chat_room/input/bottom_panel_space.h"

#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_util.h"

#include <QEvent>

BottomPanelSpace::BottomPanelSpace(QWidget* owner, std::function<void(double offset)> apply)
    : QObject(owner), _owner(owner), _apply(std::move(apply)) {
    _offset = DevicePreviewUtil::bottomPanelOffset(_owner);
    // The callback runs inside the constructor, so it must not use the pointer the caller is about
    // to store this object in.
    _apply(_offset);
    _owner->installEventFilter(this);
    _watch();
}

void BottomPanelSpace::refresh() {
    _watch();
    const double now = DevicePreviewUtil::bottomPanelOffset(_owner);
    if (now == _offset) {
        return;
    }
    _offset = now;
    _apply(_offset);
}

void BottomPanelSpace::_watch() {
    // The owner may have moved to another window since the last look.
    if (QWidget* window = _owner->window(); window != _window) {
        // A QPointer is null once its window is destroyed, so the filter is only removed from a
        // living one.
        if (_window) {
            _window->removeEventFilter(this);
        }
        _window = window;
        _window->installEventFilter(this);
    }
    DevicePreviewHost* host = DevicePreviewUtil::host();
    QWidget* hostWindow = host != nullptr ? host->window() : nullptr;
    if (hostWindow != _host) {
        if (_host) {
            _host->removeEventFilter(this);
        }
        _host = hostWindow;
        if (_host) {
            _host->installEventFilter(this);
        }
    }
    QObject* store = host != nullptr ? &host->store() : nullptr;
    if (store != _store) {
        if (_store) {
            // Cuts each connection from the old store to this object, so its changes no longer
            // cause a refresh.
            disconnect(_store, nullptr, this, nullptr);
        }
        _store = store;
        if (host != nullptr) {
            connect(&host->store(), &DevicePreviewStore::changed, this, [this] { refresh(); });
        }
    }
}

bool BottomPanelSpace::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == _window || watched == _host) {
            refresh();
        }
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == _owner) {
            refresh();
        }
        break;
    default:
        break;
    }
    // Events are only observed: the base returns false, and they go on to their target.
    return QObject::eventFilter(watched, event);
}
