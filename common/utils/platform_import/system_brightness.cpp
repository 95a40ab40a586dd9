#include "common/utils/platform_import/system_brightness.h"

#include <QGuiApplication>
#include <QPalette>

#ifdef _WIN32
#include <QSettings>
#endif

namespace {
// Lightness of the platform's own window colour, once remembered; -1 before.
int rememberedLightness = -1;
}  // namespace

void SystemBrightness::rememberSystemPalette() {
    if (rememberedLightness < 0) {
        rememberedLightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    }
}

void SystemBrightness::forgetSystemPalette() {
    rememberedLightness = -1;
}

bool SystemBrightness::isLight() {
#ifdef _WIN32
    // 1 (or missing) is the light application theme, 0 the dark one.
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() != 0;
#else
    const int lightness = rememberedLightness >= 0
                              ? rememberedLightness
                              : QGuiApplication::palette().color(QPalette::Window).lightness();
    return lightness >= 128;
#endif
}
