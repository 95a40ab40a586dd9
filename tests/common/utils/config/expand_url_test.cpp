/*
 * Checks how expandUrl joins a path to a base: one slash separates them whether both, either or
 * neither side brings it, a full URL ignores the base, and an empty base leaves the path as it is.
 */
#include "common/utils/config/app_env.h"

#include <gtest/gtest.h>

namespace {

TEST(ExpandUrl, JoinsAPathToABase) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"/user/login", "/api/", "/api/user/login"},
        {"user/login", "/api", "/api/user/login"},
        {"/user/login", "/api", "/api/user/login"},
        {"user/login", "/api/", "/api/user/login"},
        {"https://other/x", "/api", "https://other/x"},
        {"x", "", "x"},
        {"//x", "/api/", "/api//x"},  // only one leading "/" is dropped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expandUrl(QString::fromUtf8(c.path), QString::fromUtf8(c.base)), QString::fromUtf8(c.expected))
            << c.path << " + " << c.base;
    }
}

}  // namespace
