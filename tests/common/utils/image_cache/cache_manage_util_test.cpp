/*
 * Checks how a number of days selects an image cache manager and how a picture address becomes a
 * cache key. Each test sets an OsScope before its calls, because the platform decides whether
 * there is any manager or key at all. Keys depend on a list of rules: one test registers its own
 * list, while another uses the default derived from a build setting.
 */
#include "common/utils/image_cache/cache_manage_util.h"
#include "build_settings.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(CacheManageUtil, ManagerByLifetime) {
    OsScope os("ios");
    // The days are rounded up to the next lifetime of 1, 7 or 180: 2 gives cck7, 8 gives cck180,
    // and 1000 stays at the longest one.
    const std::vector<std::pair<int, QString>> table{
        {7, "cck7"}, {8, "cck180"}, {2, "cck7"}, {1, "cck1"}, {180, "cck180"}, {1000, "cck180"},
    };
    for (const auto& [days, name] : table) {
        const ImageCacheManager* manager = CacheManageUtil::get(days);
        ASSERT_NE(manager, nullptr) << days;
        EXPECT_EQ(manager->name, name) << days;
        EXPECT_EQ(manager->maxEntries, 500);
    }
    EXPECT_EQ(CacheManageUtil::get(0), nullptr);
    EXPECT_EQ(CacheManageUtil::get(-3), nullptr);
    // The same pointer comes back each time, so managers are kept and shared, and callers do not
    // delete them.
    EXPECT_EQ(CacheManageUtil::get(180), CacheManageUtil::get(180));
    // One day is 86400 seconds; 7 × 86400 is 604800 and 180 × 86400 is 15552000.
    EXPECT_EQ(CacheManageUtil::get(1)->stalePeriodSeconds, 86400);
    EXPECT_EQ(CacheManageUtil::get(7)->stalePeriodSeconds, 604800);
    EXPECT_EQ(CacheManageUtil::get(180)->stalePeriodSeconds, 15552000);
}

TEST(CacheManageUtil, KeyDropsTheSignedQueryOfThePictureHost) {
    OsScope os("android");
    // A rule pairs a fragment with a cut mark: in an address containing the fragment, the text
    // from the next mark onwards is dropped. A picture signed anew therefore keeps its key.
    auto rules = ScopedService<CacheManageUtil::KeyRules>::make(
        QList<CacheManageUtil::KeyRule>{{QStringLiteral("img.example-oss.com/"), QStringLiteral("?")}});
    struct Case {
        QString url;
        std::optional<QString> key;
    };
    const std::vector<Case> cases{
        {"https://img.example-oss.com/u/1/a.jpg?Expires=1700000000&Signature=abc%3D",
         "https://img.example-oss.com/u/1/a.jpg"},
        {"https://img.example-oss.com/u/1/a.jpg", "https://img.example-oss.com/u/1/a.jpg"},
        {"https://other.example.com/a.jpg?v=2", "https://other.example.com/a.jpg?v=2"},
        // A "?" before the host (in a redirect's own query) is not a cut after the fragment.
        {"https://r.example.com/go?to=img.example-oss.com/a.jpg", "https://r.example.com/go?to=img.example-oss.com/a.jpg"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CacheManageUtil::parseKey(c.url), c.key) << c.url.toStdString();
    }
}

TEST(CacheManageUtil, DefaultRuleFollowsThePictureHostSetting) {
    OsScope os("ios");
    // The host is fixed at build time, so the test has a branch for each kind of build.
    const QString host = QStringLiteral(QB_IMAGE_CACHE_HOST);
    const auto rules = CacheManageUtil::keyRules();
    if (host.isEmpty()) {
        // Unset: no rule, and a signed address is its own key.
        EXPECT_TRUE(rules.isEmpty());
        EXPECT_EQ(CacheManageUtil::parseKey("https://img.example-oss.com/a.jpg?Expires=1"),
                  QStringLiteral("https://img.example-oss.com/a.jpg?Expires=1"));
    } else {
        ASSERT_EQ(rules.size(), 1);
        // The slash ends the host name, so a longer host that merely begins with the same text
        // does not match.
        EXPECT_EQ(rules.front().fragment, host + QLatin1Char('/'));
        EXPECT_EQ(CacheManageUtil::parseKey("https://" + host + "/a.jpg?Expires=1"), "https://" + host + "/a.jpg");
    }
}

TEST(CacheManageUtil, NothingOnWindowsAndLinux) {
    for (const char* name : {"windows", "linux"}) {
        OsScope os(name);
        EXPECT_FALSE(CacheManageUtil::isSupportedPlatform());
        for (int days : {0, 1, 7, 8, 180}) {
            EXPECT_EQ(CacheManageUtil::get(days), nullptr) << name << days;
        }
        // A non-empty address gives no key here, whereas on the other platforms it gives at least
        // itself.
        EXPECT_EQ(CacheManageUtil::parseKey("https://img.example-oss.com/a.jpg?x=1"), std::nullopt);
    }
    OsScope mac("macos");
    EXPECT_TRUE(CacheManageUtil::isSupportedPlatform());
}

}  // namespace
