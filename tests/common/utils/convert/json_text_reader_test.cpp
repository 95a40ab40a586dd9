// The token reader under the records' quick path: views of plain strings, decoded escapes, numbers
// kept apart as nlohmann keeps them, and a failure that stays.

#include "common/utils/convert/json_text_reader.h"

#include "common/utils/convert/json_fast_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = JsonTextReader::Kind;
using Type = JsonTextReader::Number::Type;

TEST(JsonTextReader, WalksAnObjectMemberByMember) {
    const std::string text = R"( {"plain":"text", "esc\u0061ped":"a\nb", "n":[-1, 2, 2.5, 18446744073709551616], "skip":{"x":[true,null]}, "b":false} )";
    JsonTextReader in(text);
    std::string_view key;
    std::string_view value;
    ASSERT_TRUE(in.enterObject());

    ASSERT_TRUE(in.nextMember(key));
    EXPECT_EQ(key, "plain");
    ASSERT_EQ(in.peek(), Kind::string);
    ASSERT_TRUE(in.readString(value));
    EXPECT_EQ(value, "text");
    EXPECT_TRUE(value.data() > text.data() && value.data() < text.data() + text.size());  // a view, no copy

    ASSERT_TRUE(in.nextMember(key));
    EXPECT_EQ(key, "escaped");
    ASSERT_TRUE(in.readString(value));
    EXPECT_EQ(value, "a\nb");
    EXPECT_EQ(key, "escaped");  // the key outlives the value read after it

    ASSERT_TRUE(in.nextMember(key));
    ASSERT_TRUE(in.enterArray());
    JsonTextReader::Number number;
    const Type types[] = {Type::signedInteger, Type::unsignedInteger, Type::real, Type::real};
    for (const Type type : types) {
        ASSERT_TRUE(in.nextElement());
        ASSERT_TRUE(in.readNumber(number));
        EXPECT_EQ(number.type, type);
    }
    EXPECT_FALSE(in.nextElement());
    EXPECT_FALSE(in.failed());

    ASSERT_TRUE(in.nextMember(key));
    EXPECT_EQ(key, "skip");
    EXPECT_TRUE(in.skipValue());
    ASSERT_TRUE(in.nextMember(key));
    bool flag = true;
    ASSERT_TRUE(in.readBool(flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(in.nextMember(key));
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.finish());
}

TEST(JsonTextReader, AFailureStays) {
    JsonTextReader in(R"({"a":01,"b":2})");
    std::string_view key;
    ASSERT_TRUE(in.enterObject());
    ASSERT_TRUE(in.nextMember(key));
    EXPECT_TRUE(in.skipValue());  // the 0; the 1 after it is what does not fit
    EXPECT_FALSE(in.nextMember(key));
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.nextMember(key));
    EXPECT_EQ(in.peek(), Kind::invalid);
    EXPECT_FALSE(in.finish());

    // Wrong kinds fail the reader too, and so does a container deeper than allowed.
    JsonTextReader wrongKind(R"("text")");
    JsonTextReader::Number number;
    EXPECT_FALSE(wrongKind.readNumber(number));
    EXPECT_TRUE(wrongKind.failed());
    JsonTextReader deep("[[1]]", 1);
    ASSERT_TRUE(deep.enterArray());
    ASSERT_TRUE(deep.nextElement());
    EXPECT_FALSE(deep.enterArray());
    EXPECT_TRUE(deep.failed());
}

// Strings are scanned eight bytes at a time while they are plain ASCII: whatever is not plain, at
// any place in a long string, is still seen (read or refused as nlohmann's parser does).
TEST(JsonTextReader, SeesEveryByteThatIsNotPlainWhereverItStands) {
    const std::string notPlain[] = {"\\n", "\\u00e9", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xe6\x97\xa9",
                                    "\xf0\x9f\x98\x80", "\xff", "\xc3", "\xed\xa0\x80", "\\\"", "\\"};
    for (const std::string& piece : notPlain) {
        for (std::size_t at = 0; at <= 20; ++at) {
            const std::string text = "\"" + std::string(at, 'a') + piece + std::string(20 - at, 'b') + "\"";
            SCOPED_TRACE(testing::PrintToString(text));
            const auto fast = JsonFastParser::parse(text);
            const auto reference = nlohmann::ordered_json::parse(text, nullptr, false);
            ASSERT_EQ(fast.has_value(), !reference.is_discarded());
            if (fast) {
                EXPECT_EQ(*fast, reference);
            }
        }
    }
}

}  // namespace
