#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <memory>

// Joins `path` to `base`: a full address or an empty base leaves `path` as it is; otherwise exactly
// one "/" ends up between them ("/api/" + "/user" and "/api" + "user" both give "/api/user").
QString expandUrl(const QString& path, const QString& base);

enum class AppEnvKind { develop, product, test };
QB_ENUM_NAMES(AppEnvKind, develop, product, test)

// The base addresses of one run environment.
struct AppEnvConfig {
    AppEnvKind kind = AppEnvKind::product;
    QString apiBaseUrl;    // server root + "/api"
    QString sseBaseUrl;    // server root
    QString pagesBaseUrl;  // web pages (invitation links)
};

// What a run environment is made from: the build settings, or a test's own values.
struct AppEnvSettings {
    QString envText;          // "develop", "test", "product", or a name after a prefix and a dot
    QString hideDebugConfig;  // read as a lenient flag
    QString developRoot;
    QString testRoot;
    QString productRoot;

    // The build's settings. The loopback test server's port (QUILLBOOK_LOOPBACK_PORT, or the argument)
    // replaces the port of a develop or test root that is plain http to this machine, so that a test
    // run can start its server on a free port; every other root is left as built.
    static AppEnvSettings fromBuild();
    static AppEnvSettings fromBuild(const QString& loopbackPort);
};

// The run environment chosen at build time and its base addresses.
//
// A server root must be https, except that plain http is accepted for loopback hosts (127.0.0.0/8,
// localhost, ::1). Any other root is refused: logged as an error, and its addresses stay empty so
// that nothing is ever sent to it.
class AppEnv {
public:
    explicit AppEnv(const AppEnvSettings& settings);

    // The environment registered in the ServiceRegistry (tests pointing at the loopback test
    // server), else the build's, made from the build settings on first use.
    static const AppEnv& instance();

    const AppEnvConfig& develop() const { return _develop; }
    const AppEnvConfig& product() const { return _product; }
    const AppEnvConfig& test() const { return _test; }

    const QString& envText() const { return _envText; }
    AppEnvKind appEnvKind() const { return _kind; }
    QString appEnv() const { return enumName(_kind); }
    const AppEnvConfig& envConfig() const;
    bool hideDebugConfig() const { return _hideDebugConfig; }
    bool isDevelop() const { return _kind == AppEnvKind::develop; }

    const QString& apiBaseUrl() const { return envConfig().apiBaseUrl; }
    const QString& sseBaseUrl() const { return envConfig().sseBaseUrl; }
    QString homeBaseUrl() const;
    QString expandApiUrl(const QString& path) const;
    QString expandHomeUrl(const QString& path) const;

    // Whether `root` may be used as a server root (https, or http to a loopback host).
    static bool isAllowedServerRoot(const QString& root);

private:
    QString _envText;
    AppEnvKind _kind;
    bool _hideDebugConfig;
    AppEnvConfig _develop;
    AppEnvConfig _product;
    AppEnvConfig _test;
};
