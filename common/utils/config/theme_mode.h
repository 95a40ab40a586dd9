#pragma once

#include <QString>

// How the application picks light or dark colours. Stored by name ("system", "light", "dark").
enum class ThemeMode { system, light, dark };

inline QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}
