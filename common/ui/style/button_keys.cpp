#include "common/ui/style/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

ButtonKeys* installedButtonKeys = nullptr;

}  // namespace

ButtonKeys::ButtonKeys() : QObject(qApp) {
    qApp->installEventFilter(this);
}

void ButtonKeys::install() {
    if (installedButtonKeys == nullptr && qApp != nullptr) {
        installedButtonKeys = new ButtonKeys;
        connect(installedButtonKeys, &QObject::destroyed, [] { installedButtonKeys = nullptr; });
    }
}

bool ButtonKeys::clicksOn(const QAbstractButton* button, const QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    // Ctrl+Enter and the like belong to whoever listens for them (a dialog's accept, a send).
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // The button the keys are on, not one the key passes on its way up from a child.
    return button != nullptr && button->isEnabled() && button->isVisible() && button->window()->focusWidget() == button;
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!clicksOn(button, key)) {
        return false;
    }
    // One click a press: a held key does not repeat the action.
    if (!key->isAutoRepeat()) {
        button->click();
    }
    return true;
}
