#pragma once

#include <QString>

// Which operating system runs. The program is always native (never inside a web browser).
class PlatformUtil {
public:
    // Registered in the ServiceRegistry, makes the tests below answer for another operating system
    // ("android", "ios", "macos", ...), so that the branches of other systems run in tests.
    struct SystemOverride {
        QString name;
    };

    static bool isWindows();
    static bool isMacOS();
    static bool isLinux();
    static bool isAndroid();
    static bool isIOS();
    // Linux, macOS or Windows.
    static bool isDesktop();
    static bool isNativeDesktop();
    // Android or iOS.
    static bool isNativeMobile();
    static bool isNative() { return true; }
    static bool isWeb() { return false; }
    static bool isDesktopOrWeb();

    // "windows", "linux", "macos", "android" or "ios".
    static QString operatingSystem();
    // The system's own version text, e.g. "Debian GNU/Linux 12 (bookworm)".
    static QString operatingSystemVersion();

    // The system's language as a two-letter lower-case code ("zh", "en", ...).
    static QString platformLocaleName();
    // The two-letter language code of a locale name ("zh_CN", "en-US", ...): the part before the
    // first "-" or "_", trimmed and lower-cased; "en" when that is not two letters.
    static QString languageCodeOf(const QString& localeName);

};
