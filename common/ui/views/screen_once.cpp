/*
 * Marks a key as used by a property set on the screen object itself, so no table has to be kept or
 * cleared.
 */
#include "common/ui/views/screen_once.h"

#include <QByteArray>
#include <QVariant>

bool ScreenOnce::claim(QObject* screen, const char* key) {
    if (screen == nullptr) {
        return false;
    }
    // A dynamic property lives and dies with the instance.
    const QByteArray name = QByteArrayLiteral("_qb_once_") + key;
    if (screen->property(name.constData()).toBool()) {
        return false;
    }
    screen->setProperty(name.constData(), true);
    return true;
}

// The claim comes before the action, so an action that leads back here does not run twice.
bool ScreenOnce::run(QObject* screen, const char* key, const std::function<void()>& action) {
    if (!claim(screen, key)) {
        return false;
    }
    if (action) {
        action();
    }
    return true;
}
