// Numbers with more digits than a double carries read, hold and write exactly; every other number
// and every text stays as it was.

#include "common/utils/convert/json_exact_number.h"
#include "common/utils/convert/json_fast_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Json = nlohmann::ordered_json;

// Near 99999999999999.99 neighbouring doubles lie 0.015625 apart, so hundredths cannot all be
// kept; such numbers are held exactly. Rows marked false are plain doubles: "12.50" loses its zero
// and the 22-digit integer its last digits.
TEST(JsonExactNumber, EveryReaderKeepsTheDigitsADoubleCannotAndDumpWritesThemBack) {
    const struct {
        const char* text;
        bool exact;        // held as an exact number, not a double
        const char* dump;  // as dumpJson writes it
    } cases[] = {
        {"99999999999999.99", true, "99999999999999.99"},
        {"99999999999999.01", true, "99999999999999.01"},
        {"-99999999999999.99", true, "-99999999999999.99"},
        {"100000000000000.01", true, "100000000000000.01"},
        {"0.1", false, "0.1"},
        {"12.5", false, "12.5"},
        {"12.50", false, "12.5"},
        {"1e300", false, "1e+300"},
        {"1234567890123456789012", false, "1.2345678901234568e+21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = std::string(R"({"money":)") + c.text + "}";
        const Json full = parseJsonExact(text);
        const std::optional<Json> quick = JsonFastParser::parse(text);
        // Stops here on a refusal, because the loop below dereferences quick.
        ASSERT_TRUE(quick.has_value());
        for (const Json& parsed : {full, *quick}) {
            const Json& money = parsed["money"];
            EXPECT_EQ(exactNumberText(money).has_value(), c.exact);
            // An exact number is not a float to nlohmann, so code that asks for numbers must use
            // isJsonNumber, which accepts both forms.
            EXPECT_EQ(money.is_number_float(), !c.exact);
            EXPECT_TRUE(isJsonNumber(money));
            EXPECT_EQ(dumpJson(parsed), std::string(R"({"money":)") + c.dump + "}");
        }
        if (c.exact) {
            EXPECT_EQ(*jsonDecimal(full["money"]), *Decimal::parse(std::string_view(c.text)));
        }
    }
}

TEST(JsonExactNumber, TextsThatLookLikeAnExactNumberStayTexts) {
    // An exact number is stored as a string behind a marker. Asking for an empty one yields the
    // bare marker, so the test need not know its text.
    const std::string exactMarker = exactJsonNumber("").get<std::string>();
    Json value = Json::object();
    value["typed"] = "#exact-number:0123456789abcdef0123456789abcdef:12.5";  // another run's marker
    value["inside"] = "note " + exactMarker + "12.5";                      // the marker inside a text
    // Written without quotes, this text would end early and add a member "x", so the marker alone
    // must not be enough to make a number.
    value["notNumber"] = exactMarker + "12.5\",\"x\":\"1";                   // the marker, then no number
    value[exactMarker + "7"] = exactJsonNumber("99999999999999.99");        // as a key
    const std::string dumped = dumpJson(value);
    const Json back = parseJsonExact(dumped);
    EXPECT_EQ(back["typed"], value["typed"]);
    EXPECT_EQ(back["inside"], value["inside"]);
    EXPECT_EQ(back["notNumber"], value["notNumber"]);
    EXPECT_FALSE(exactNumberText(back["typed"]));
    EXPECT_FALSE(exactNumberText(back["notNumber"]));
    EXPECT_FALSE(isJsonNumber(back["typed"]));
    // Must come before the lookup below: back is const, and nlohmann's operator[] on a const
    // object requires the key to exist.
    ASSERT_TRUE(back.contains(exactMarker + "7"));
    EXPECT_EQ(exactNumberText(back[exactMarker + "7"]), std::string_view("99999999999999.99"));
    // The number stands bare after the colon, without quotes, even though its key begins with the
    // marker.
    EXPECT_NE(dumped.find(R"(":99999999999999.99})"), std::string::npos) << dumped;
}

TEST(JsonExactNumber, ParseFailuresAreAsNlohmannGivesThem) {
    // By default a parse failure gives a discarded value; passing true as the second argument
    // makes it throw instead.
    EXPECT_TRUE(parseJsonExact("{\"a\":").is_discarded());
    EXPECT_THROW(parseJsonExact("[1,]", true), Json::parse_error);
    EXPECT_EQ(parseJsonExact(R"({"a":1,"b":[2,{"c":null}],"a":3})").dump(), R"({"a":3,"b":[2,{"c":null}]})");
}

}  // namespace
