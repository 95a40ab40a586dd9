/*
 * Works out the base addresses of the three run environments and joins paths to them. Settings
 * come from the build, with the port of loopback roots optionally replaced; the AppEnv constructor
 * turns each root into a config through makeConfig, and envConfig() picks the one that the address
 * methods use. All three configs are made whatever the kind, so a refused root is logged even for
 * an environment that is not in use.
 */
#include "common/utils/config/app_env.h"

#include "build_settings.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

QString expandUrl(const QString& path, const QString& base) {
    if (isUrl(path) || base.isEmpty()) {
        return path;
    }
    if (base.endsWith(QChar('/'))) {
        return base + (path.startsWith(QChar('/')) ? path.mid(1) : path);
    }
    return path.startsWith(QChar('/')) ? base + path : base + QChar('/') + path;
}

namespace {

QString withoutTrailingSlash(QString root) {
    while (root.endsWith(QChar('/'))) {
        root.chop(1);
    }
    return root;
}

// The develop and test servers serve their pages on the default port of the same host.
QString originWithoutPort(const QString& root) {
    QUrl url(root);
    // Port -1 means no port to QUrl: a root at localhost:8080 comes out as localhost alone, on its
    // scheme's default port.
    url.setPort(-1);
    url.setPath(QString());
    return withoutTrailingSlash(url.toString());
}

AppEnvConfig makeConfig(AppEnvKind kind, const QString& root) {
    AppEnvConfig config;
    config.kind = kind;
    // An unset root is no error, so it is sorted out before the check that logs. Both early
    // returns leave the addresses empty, and expandUrl then hands paths back unjoined.
    if (root.isEmpty()) {
        return config;
    }
    if (!AppEnv::isAllowedServerRoot(root)) {
        Log::e(QStringLiteral("AppEnv: server root refused for %1 (plain http is accepted only for "
                              "loopback hosts, use https): %2")
                   .arg(enumName(kind), root));
        return config;
    }
    const QString base = withoutTrailingSlash(root);
    config.apiBaseUrl = base + QStringLiteral("/api");
    config.sseBaseUrl = base;
    config.pagesBaseUrl = kind == AppEnvKind::product ? base + QStringLiteral("/page/")
                                                      : originWithoutPort(base) + QStringLiteral("/family/page/");
    return config;
}

QString withLoopbackPort(const QString& root, const QString& port) {
    if (port.isEmpty()) {
        return root;
    }
    // Digits only: QString::toInt would take blanks around them too.
    const bool number = std::all_of(port.cbegin(), port.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    // Five digits at most keep toInt from overflowing; anything longer becomes 0 and fails the
    // range check below. So "9001" is used, while "70000" and "123456" leave the root as it was.
    const int value = number && port.size() <= 5 ? port.toInt() : 0;
    QUrl url(root, QUrl::StrictMode);
    // Plain http is allowed only to this machine, so an allowed http root is a loopback one.
    const bool loopback = url.scheme() == QStringLiteral("http") && AppEnv::isAllowedServerRoot(root);
    if (!number || value < 1 || value > 65535 || !loopback) {
        return root;
    }
    url.setPort(value);
    return url.toString();
}

}  // namespace

AppEnvSettings AppEnvSettings::fromBuild() {
    // An unset variable reads as an empty string, which keeps the roots as built.
    return fromBuild(qEnvironmentVariable("QUILLBOOK_LOOPBACK_PORT"));
}

AppEnvSettings AppEnvSettings::fromBuild(const QString& loopbackPort) {
    // The values follow the field order of AppEnvSettings: develop, test, product. All are
    // strings, so the compiler would not notice a swap.
    return {QStringLiteral(QB_APP_ENV), QStringLiteral(QB_HIDE_DEBUG_CONFIG),
            withLoopbackPort(QStringLiteral(QB_DEVELOP_ROOT), loopbackPort),
            withLoopbackPort(QStringLiteral(QB_TEST_ROOT), loopbackPort), QStringLiteral(QB_PRODUCT_ROOT)};
}

// A name that is not recognised counts as product. `_kind` must stay declared before
// `_hideDebugConfig`, which reads it, since members are initialised in declaration order.
AppEnv::AppEnv(const AppEnvSettings& settings)
    : _envText(settings.envText),
      _kind(enumFromString<AppEnvKind>(settings.envText).value_or(AppEnvKind::product)),
      // A product build always hides the developer entries, whatever its settings say.
      _hideDebugConfig(boolValue(settings.hideDebugConfig) || _kind == AppEnvKind::product),
      _develop(makeConfig(AppEnvKind::develop, settings.developRoot)),
      _product(makeConfig(AppEnvKind::product, settings.productRoot)),
      _test(makeConfig(AppEnvKind::test, settings.testRoot)) {}

const AppEnv& AppEnv::instance() {
    // Built on the first call even when a registered environment is returned, because findOr takes
    // it as the fallback.
    static AppEnv built(AppEnvSettings::fromBuild());
    return ServiceRegistry::instance().findOr<AppEnv>(built);
}

const AppEnvConfig& AppEnv::envConfig() const {
    switch (_kind) {
    case AppEnvKind::test:
        return _test;
    case AppEnvKind::product:
        return _product;
    case AppEnvKind::develop:
        break;
    }
    return _develop;
}

QString AppEnv::homeBaseUrl() const {
    return expandUrl(QStringLiteral("#"), envConfig().pagesBaseUrl);
}

QString AppEnv::expandApiUrl(const QString& path) const {
    return expandUrl(path, apiBaseUrl());
}

// The home base ends in "#", so a leading "#" or "/#" is cut from the path to avoid doubling it.
// "#/invite", "/#/invite" and "invite" all end up as "#/invite" after the pages base.
QString AppEnv::expandHomeUrl(const QString& path) const {
    QString p = path;
    if (p.startsWith(QChar('#'))) {
        p.remove(0, 1);
    }
    if (p.startsWith(QStringLiteral("/#"))) {
        p.remove(0, 2);
    }
    return expandUrl(p, homeBaseUrl());
}

bool AppEnv::isAllowedServerRoot(const QString& root) {
    const QUrl url(root, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https")) {
        return true;
    }
    if (scheme != QStringLiteral("http")) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host == QStringLiteral("localhost")) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
