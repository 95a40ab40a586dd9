// The quick reader of stored JSON gives exactly what nlohmann's parser gives, and leaves everything
// it does not take to nlohmann.

#include "common/utils/convert/json_fast_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Json = JsonFastParser::Json;

// Same kinds all the way down (an unsigned 5 is not a signed 5 here), same key order, same values.
::testing::AssertionResult sameJson(const Json& a, const Json& b) {
    // Kinds are compared first because nlohmann's == treats signed and unsigned numbers of equal
    // value as equal.
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump() << ": kinds differ";
    }
    if (a.is_object()) {
        // Equal sizes keep j from running past the end of b while the loop watches only i.
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
        }
        auto i = a.begin();
        auto j = b.begin();
        // Both objects are walked in step, which makes key order part of the comparison.
        for (; i != a.end(); ++i, ++j) {
            if (i.key() != j.key()) {
                return ::testing::AssertionFailure() << i.key() << " vs " << j.key();
            }
            // The inner failure is passed up as it is, so the message names the place that differs
            // and not the whole document.
            if (auto same = sameJson(i.value(), j.value()); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
        }
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (auto same = sameJson(a[k], b[k]); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // Compares the bits, so 0.0 and -0.0 differ here although == would call them equal.
        return std::memcmp(&x, &y, sizeof x) == 0 ? ::testing::AssertionSuccess()
                                                  : ::testing::AssertionFailure() << x << " vs " << y;
    }
    return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
}

TEST(JsonFastParser, ReadsWellFormedTextAsNlohmannDoes) {
    // The integers sit on the edges of their kinds: 18446744073709551615 is the largest unsigned
    // 64-bit value and -9223372036854775808 the smallest signed one, so the number just beyond
    // each must become a double in both parsers.
    const std::vector<std::string> texts = {
        R"({"guid":"00000000-0000-4000-8000-000000100001","msgId":100001,"read":true,"text":null})",
        R"( { "a" : [ 1 , -2 , 3.5 , [ ] , { } ] , "b" : { "c" : "d" } } )",
        "{\"text\":\"早餐 \\u65e9\\u9910 😀\",\"escapes\":\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u0000 \\ud83d\\ude00\"}",
        R"([0, -0, 12, -12, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
        R"([1.5, 1e3, 1E+3, -2.5E-3, 0.1, 0.30000000000000004, 1.7976931348623157e308, 5e-324, 123456789012345678901234])",
        R"({"a":1,"b":2,"a":[3]})",  // a repeated key: first place, last value
        "\"just text\"",
        "true",
        " null ",
        "-7",
    };
    for (const std::string& text : texts) {
        const std::optional<Json> fast = JsonFastParser::parse(text);
        // Guards the dereferences below; a refusal of well-formed text is itself a failure here.
        ASSERT_TRUE(fast.has_value()) << text;
        EXPECT_TRUE(sameJson(*fast, Json::parse(text))) << text;
        EXPECT_EQ(fast->dump(), Json::parse(text).dump()) << text;
    }
}

TEST(JsonFastParser, LeavesWhatItDoesNotTakeToNlohmann) {
    // A refusal is an empty optional and does not prove the text bad: nlohmann skips a leading
    // byte-order mark, for example, while this reader hands such a text over.
    const std::vector<std::string> texts = {
        "",
        "{\"a\":1,}",              // trailing comma
        "[01]",                    // leading zero
        "[1.]",
        "[-]",
        "[1e400]",                 // out of range: nlohmann's call
        "[NaN]",
        "{\"a\" 1}",
        "\"unterminated",
        "\"raw \x01 control\"",
        "\"bad \xff byte\"",
        "\"overlong \xc0\xaf\"",
        "\"surrogate \xed\xa0\x80\"",
        "\"\\ud800 lone\"",
        "\"\\udc00 low first\"",
        "\"\\x\"",
        "\xef\xbb\xbf{}",          // a byte-order mark
        "{} {}",
        "tru",
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(JsonFastParser::parse(text).has_value()) << text;
    }
    // Deeper than the limit is refused too; at the limit it reads.
    EXPECT_FALSE(JsonFastParser::parse(std::string(257, '[') + std::string(257, ']')).has_value());
    // 256 levels is the limit when no second argument is given.
    EXPECT_TRUE(JsonFastParser::parse(std::string(256, '[') + std::string(256, ']')).has_value());
    // The second argument lowers the limit: two levels are one too many for a limit of 1.
    EXPECT_FALSE(JsonFastParser::parse("[[1]]", 1).has_value());
}

TEST(JsonFastParser, StreamsTheElementsOfAListMember) {
    std::vector<Json> seen;
    // Returning true asks for the next element. The elements are collected in order, so they can
    // be checked by position.
    const auto keep = [&seen](Json&& element) {
        seen.push_back(std::move(element));
        return true;
    };
    ASSERT_TRUE(JsonFastParser::forEachListElement(R"( {"list" : [1, {"a":[2]}, "x", null]} )", "list", keep));
    // Must hold before seen[1] and seen[3] are read.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(sameJson(seen[1], Json::parse(R"({"a":[2]})")));
    EXPECT_TRUE(seen[3].is_null());

    // keep goes on appending to the same vector, so it is emptied for the next check.
    seen.clear();
    // An empty list is a success without a single call, and so differs from a refused form.
    EXPECT_TRUE(JsonFastParser::forEachListElement(R"({"list":[]})", "list", keep));
    EXPECT_TRUE(seen.empty());

    // Any other form is left to the ordinary reader.
    for (const char* text : {R"({"list":[1],"more":2})", R"({"other":[1]})", R"({"list":{}})", R"({"list":null})",
                             R"([1])", R"({"list":[1,]})", R"({"list":[1]} x)", R"({"list":[1])"}) {
        // The list must be the only member and nothing may follow the object, so even valid JSON
        // such as an added "more" is refused.
        EXPECT_FALSE(JsonFastParser::forEachListElement(text, "list", keep)) << text;
    }
    // The receiver can stop the read.
    int calls = 0;
    // The receiver returns true at the first call and false at the second, so the 3 is never
    // delivered. The result is false although two elements were already handed over, so a caller
    // must be ready to drop what it has received.
    EXPECT_FALSE(JsonFastParser::forEachListElement(R"({"list":[1,2,3]})", "list", [&calls](Json&&) {
        ++calls;
        return calls < 2;
    }));
    EXPECT_EQ(calls, 2);
}

}  // namespace
