/*
 * Tests how build settings turn into a server environment: which kind a text selects, which
 * addresses are formed from the roots, and which roots are accepted at all. Most tests build their
 * own AppEnv from settingsFor(). The flavor test goes through the shared instance instead, so it
 * swaps the settings with an EnvScope. The last test reads build information from a temporary
 * assets folder put in place of the real one.
 */
#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/logger/filtered_logger.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/env_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString loopbackRoot = QStringLiteral("http://127.0.0.1:18765");
const QString productRoot = QStringLiteral("https://api.example.com");

// Develop and test share the loopback root and product has its own, so a test only has to name the
// environment and, where it matters, the hide flag.
AppEnvSettings settingsFor(const QString& envText, const QString& hide = {}) {
    return {envText, hide, loopbackRoot, loopbackRoot, productRoot};
}

TEST(AppEnv, KindFromEnvironmentText) {
    // Matching is case-sensitive, and text up to a dot is dropped: "Develop" is not recognised,
    // while "flavor.develop" is. Whatever is not recognised, the empty text included, counts as
    // product.
    const std::vector<std::pair<QString, AppEnvKind>> cases = {
        {"", AppEnvKind::product},
        {"staging", AppEnvKind::product},
        {"Develop", AppEnvKind::product},
        {"develop", AppEnvKind::develop},
        {"test", AppEnvKind::test},
        {"product", AppEnvKind::product},
        {"AppEnvKind.test", AppEnvKind::test},
        {"flavor.develop", AppEnvKind::develop},
    };
    for (const auto& [text, kind] : cases) {
        const AppEnv env(settingsFor(text));
        EXPECT_EQ(env.appEnvKind(), kind) << text.toStdString();
        EXPECT_EQ(env.appEnv(), enumName(kind));
        EXPECT_EQ(env.envConfig().kind, kind);
        EXPECT_EQ(env.isDevelop(), kind == AppEnvKind::develop);
    }
}

TEST(AppEnv, HideDebugConfigIsALenientFlag) {
    const std::vector<std::pair<QString, bool>> cases = {
        {"", false}, {"yes", false}, {"false", false}, {"true", true}, {"1", true}};
    // Only "true" and "1" switch the flag on; other words such as "yes" count as off and are no
    // error.
    for (const auto& [text, hidden] : cases) {
        EXPECT_EQ(AppEnv(settingsFor("develop", text)).hideDebugConfig(), hidden) << text.toStdString();
        // A product build hides the developer entries whatever the flag says.
        EXPECT_TRUE(AppEnv(settingsFor("product", text)).hideDebugConfig()) << text.toStdString();
    }
}

TEST(AppEnv, BaseAddressesOfEachKind) {
    const AppEnv env(settingsFor("develop"));
    EXPECT_EQ(env.apiBaseUrl(), QStringLiteral("http://127.0.0.1:18765/api"));
    EXPECT_EQ(env.sseBaseUrl(), loopbackRoot);
    // The develop home address leaves out the port: the root has 18765, the page address has none.
    EXPECT_EQ(env.homeBaseUrl(), QStringLiteral("http://127.0.0.1/family/page/#"));
    EXPECT_EQ(env.test().apiBaseUrl, env.develop().apiBaseUrl);
    EXPECT_EQ(env.product().apiBaseUrl, QStringLiteral("https://api.example.com/api"));
    EXPECT_EQ(env.product().pagesBaseUrl, QStringLiteral("https://api.example.com/page/"));
}

TEST(AppEnv, ExpandApiUrlTable) {
    const AppEnv env(settingsFor("develop"));
    const QString expected = QStringLiteral("http://127.0.0.1:18765/api/chat/message/send");
    // A leading slash makes no difference, and a full address, as in the last check, comes back
    // unchanged.
    EXPECT_EQ(env.expandApiUrl(QStringLiteral("chat/message/send")), expected);
    EXPECT_EQ(env.expandApiUrl(QStringLiteral("/chat/message/send")), expected);
    EXPECT_EQ(env.expandApiUrl(QStringLiteral("https://cdn.example.com/a.png")),
              QStringLiteral("https://cdn.example.com/a.png"));
}

TEST(AppEnv, ExpandHomeUrlTable) {
    for (const auto& [envText, pages] :
         std::vector<std::pair<QString, QString>>{{"develop", "http://127.0.0.1/family/page/"},
                                                  {"product", "https://api.example.com/page/"}}) {
        const AppEnv env(settingsFor(envText));
        const QString expected = pages + QStringLiteral("#/inviteAddFamily?inviteCode=42");
        // All three spellings must end in a single "#/": neither a doubled nor a lost marker is
        // accepted.
        for (const char* path : {"/inviteAddFamily?inviteCode=42", "#/inviteAddFamily?inviteCode=42",
                                 "/#/inviteAddFamily?inviteCode=42"}) {
            EXPECT_EQ(env.expandHomeUrl(QString::fromUtf8(path)), expected) << path;
        }
    }
}

TEST(AppEnv, PlainHttpOnlyForLoopbackHosts) {
    const std::vector<std::pair<QString, bool>> cases = {
        {"https://api.example.com", true},
        {"http://127.0.0.1:18765", true},
        {"http://127.9.8.7", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://api.example.com", false},
        {"http://10.0.0.1:18765", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        {"http://127.0.0.1@example.com", false},
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:18765", false},
        {"", false},
    };
    for (const auto& [root, allowed] : cases) {
        EXPECT_EQ(AppEnv::isAllowedServerRoot(root), allowed) << root.toStdString();
    }
}

TEST(AppEnv, RefusedRootIsLoggedAndNeverUsed) {
    // Emptied first, so the address found in the log must come from building this environment.
    Log::clearLogs();
    const AppEnv env({QStringLiteral("product"), {}, loopbackRoot, loopbackRoot, QStringLiteral("http://api.example.com")});
    EXPECT_TRUE(Log::lastLogs().contains(QStringLiteral("http://api.example.com")));
    EXPECT_TRUE(env.apiBaseUrl().isEmpty());
    EXPECT_TRUE(env.sseBaseUrl().isEmpty());
    // With no base address left, a relative path must not be expanded onto the refused host.
    EXPECT_FALSE(env.expandApiUrl(QStringLiteral("user/login")).contains(QStringLiteral("example.com")));
    // The loopback roots of the same settings are still fine.
    EXPECT_EQ(env.develop().sseBaseUrl, loopbackRoot);
}

TEST(AppEnv, BuildSettingsGiveAUsableEnvironment) {
    const AppEnv& env = AppEnv::instance();
    EXPECT_FALSE(env.apiBaseUrl().isEmpty());
    EXPECT_TRUE(AppEnv::isAllowedServerRoot(env.sseBaseUrl()));
}

// A test run's server port replaces the port of the loopback roots only; anything that is not a port
// leaves the build's roots as they are.
TEST(AppEnv, LoopbackPortFromTheRunReplacesOnlyLoopbackRoots) {
    // An empty port text yields the build's own roots, the base line for the comparisons below.
    const AppEnvSettings built = AppEnvSettings::fromBuild(QString());
    ASSERT_TRUE(QUrl(built.developRoot).scheme() == QStringLiteral("http")) << "the default build points at the loopback server";
    const AppEnvSettings moved = AppEnvSettings::fromBuild(QStringLiteral("19999"));
    EXPECT_EQ(QUrl(moved.developRoot).port(), 19999);
    EXPECT_EQ(QUrl(moved.developRoot).host(), QUrl(built.developRoot).host());
    EXPECT_EQ(QUrl(moved.testRoot).port(), 19999);
    EXPECT_EQ(moved.productRoot, built.productRoot);
    // 0 and 65536 lie just outside the range of usable ports. "80x" and " 1" show that the whole
    // text must be a number, with no trailing letters or leading space.
    for (const char* notAPort : {"abc", "0", "65536", "-1", "80x", " 1"}) {
        const AppEnvSettings same = AppEnvSettings::fromBuild(QString::fromLatin1(notAPort));
        EXPECT_EQ(same.developRoot, built.developRoot) << notAPort;
        EXPECT_EQ(same.testRoot, built.testRoot) << notAPort;
    }
}

TEST(FlavorConfigUtil, RibbonOnlyInDevelopBuildsShowingTheDebugConfiguration) {
    {
        // The scope has to be in place before config(), which works from the settings in force
        // when it is called.
        EnvScope scope(settingsFor("develop"));
        FlavorConfigUtil::config();
        EXPECT_EQ(FlavorConfigUtil::flavorName(), QStringLiteral("develop"));
        EXPECT_TRUE(Filter::passAllLevels());
        EXPECT_TRUE(FlavorConfigUtil::showsBanner());
    }
    // Two ways to lose the ribbon: a product build, and a develop build that hides its debug
    // configuration. The log filter follows the kind alone, so it still passes all levels in the
    // second case.
    for (const auto& settings : {settingsFor("product"), settingsFor("develop", "true")}) {
        EnvScope scope(settings);
        FlavorConfigUtil::config();
        EXPECT_EQ(Filter::passAllLevels(), AppEnv::instance().isDevelop());
        EXPECT_FALSE(FlavorConfigUtil::showsBanner());
    }
}

TEST(PackageInfoUtil, BuildTimeFromTheAssetOrEmpty) {
    QTemporaryDir dir;
    LogScope log;
    {
        // This replacement ends with the inner block, so the check after it sees the default
        // folder again.
        auto assets = ScopedService<AssetsRoot>::make(dir.path());
        EXPECT_EQ(PackageInfoUtil::assetsRoot(), dir.path());
    }
    EXPECT_TRUE(PackageInfoUtil::assetsRoot().endsWith(QStringLiteral("/data/app_assets")));
    auto assets = ScopedService<AssetsRoot>::make(dir.path());
    // The timestamp file does not exist yet: the result is an empty string, and the log names the
    // file.
    EXPECT_EQ(runTask(PackageInfoUtil::getBuildTime()), QString());
    EXPECT_TRUE(Log::lastLogs().contains(QStringLiteral("build_timestamp.txt")));

    QDir(dir.path()).mkpath(QStringLiteral("assets"));
    QFile file(dir.path() + QStringLiteral("/assets/build_timestamp.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2024-03-01 12:00:00");
    // Closing writes the buffered text to disk before it is read back.
    file.close();
    // The second call finds the new file, so the earlier empty result must not have been kept.
    EXPECT_EQ(runTask(PackageInfoUtil::getBuildTime()), QStringLiteral("2024-03-01 12:00:00"));

    const PackageInfo info = runTask(PackageInfoUtil::getPackageInfo());
    EXPECT_FALSE(info.version.isEmpty());
    EXPECT_EQ(info.packageName, QStringLiteral("quillbook"));
}

}  // namespace
