/*
 * Checks that nesting depth counts open brackets and braces together, skips those inside strings
 * even after escaped quotes or backslashes, and that the limit accepts kMaxJsonDepth levels but
 * not one more.
 */
#include "common/utils/convert/json_depth.h"

#include <gtest/gtest.h>

#include <string>

TEST(JsonDepth, CountsNestingOutsideStrings) {
    struct Case {
        std::string text;
        int depth;
    };
    // The third text opens object, array, object and array, hence 4.
    const Case cases[] = {
        {"1", 0},
        {"{}", 1},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"({"a":"[[[[{{{"})", 1},
        {R"({"a":"x\"[[["})", 1},
        {R"(["\\",[]])", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonNestingDepth(c.text), c.depth) << c.text;
    }
}

TEST(JsonDepth, LimitIsInclusive) {
    const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    EXPECT_TRUE(jsonDepthWithin(nested(kMaxJsonDepth)));
    EXPECT_FALSE(jsonDepthWithin(nested(kMaxJsonDepth + 1)));
    EXPECT_FALSE(jsonDepthWithin(nested(10000)));
}
