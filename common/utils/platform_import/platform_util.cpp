/*
 * Decides which system the program acts for and reduces locale names to language codes. Each
 * system test compares the text of operatingSystem(), which prefers a registered SystemOverride to
 * the system fixed at compile time, so one override steers all the tests built on it. The override
 * is looked up at each call and nothing is cached. The version text and the locale come from Qt
 * and ignore the override.
 */
#include "common/utils/platform_import/platform_util.h"

#include "common/utils/runtime/service_registry.h"

#include <QLocale>
#include <QSysInfo>

namespace {

QString nativeSystem() {
#if defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}
}  // namespace

QString PlatformUtil::operatingSystem() {
    // An override with an empty name counts as none. Otherwise the name is normalised, so "
    // Windows " still matches "windows".
    if (const auto* other = ServiceRegistry::instance().find<SystemOverride>(); other != nullptr && !other->name.isEmpty()) {
        return other->name.trimmed().toLower();
    }
    return nativeSystem();
}

QString PlatformUtil::operatingSystemVersion() {
    return QSysInfo::prettyProductName();
}

bool PlatformUtil::isWindows() {
    return operatingSystem() == QLatin1String("windows");
}

bool PlatformUtil::isMacOS() {
    return operatingSystem() == QLatin1String("macos");
}

bool PlatformUtil::isLinux() {
    return operatingSystem() == QLatin1String("linux");
}

bool PlatformUtil::isAndroid() {
    return operatingSystem() == QLatin1String("android");
}

bool PlatformUtil::isIOS() {
    return operatingSystem() == QLatin1String("ios");
}

bool PlatformUtil::isDesktop() {
    return isLinux() || isMacOS() || isWindows();
}

bool PlatformUtil::isNativeDesktop() {
    return isDesktop();
}

bool PlatformUtil::isNativeMobile() {
    return isAndroid() || isIOS();
}

bool PlatformUtil::isDesktopOrWeb() {
    return isDesktop() || isWeb();
}

QString PlatformUtil::platformLocaleName() {
    return languageCodeOf(QLocale::system().name());
}

QString PlatformUtil::languageCodeOf(const QString& localeName) {
    // Starts at the full length, so a name without a separator is kept whole. The nearer separator
    // wins: "zh_Hans-CN" has "-" at 7 and "_" at 2, is cut at 2 and gives "zh".
    qsizetype cut = localeName.size();
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char('_')}) {
        const qsizetype at = localeName.indexOf(separator);
        if (at >= 0 && at < cut) {
            cut = at;
        }
    }
    const QString code = localeName.left(cut).trimmed().toLower();
    // The locale name "C" has one character and so becomes "en".
    const bool twoLetters = code.size() == 2 && code.at(0).isLetter() && code.at(1).isLetter();
    return twoLetters ? code : QStringLiteral("en");
}

