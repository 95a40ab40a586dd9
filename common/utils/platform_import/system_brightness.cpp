#include "common/utils/platform_import/system_brightness.h"

#include <QGuiApplication>
#include <QPalette>

#ifdef _WIN32
#include <QSettings>
#endif

bool SystemBrightness::isLight() {
#ifdef _WIN32
    // 1 (or missing) is the light application theme, 0 the dark one.
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() != 0;
#else
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() >= 128;
#endif
}
