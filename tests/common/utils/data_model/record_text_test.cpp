// Reading a record straight from JSON text gives the record the JSON-value reader gives for the
// parsed text, or nothing (never another record, never an error) where that reader fails or where
// the quick path stands aside.

#include "tests/common/utils/data_model/fixture_record.h"

#include "common/utils/convert/json_depth.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// States what the quick path must do, not what the JSON-value reader does. A `refuses` case
// therefore still passes when the JSON-value reader can read the text.
enum class Direct {
    reads,    // the quick path reads it, to the same record
    refuses,  // the quick path stands aside (the JSON-value reader may or may not read it)
};

// One input with its expected outcome. The text is raw bytes in a std::string, so a case can hold
// invalid UTF-8 or nothing at all.
struct TextCase {
    const char* name;
    std::string text;
    Direct direct;
};

// Folds both ways of failing, text that does not parse and a value the record rejects, into an
// empty optional, so the result has the same form as that of `fromJsonText`. Only exceptions
// derived from std::exception count as a refusal; another type would escape into the test.
template <class R>
std::optional<R> readThroughJsonValue(const std::string& text) {
    try {
        return R::fromMap(record_detail::parseJson(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Runs both readers on the same text before looking at the expectation, so an exception from
// `fromJsonText` fails the test for a refused text too. The ASSERT macros leave the function early
// with a plain return, which is why it must return void, and they keep the dereferences below from
// touching an empty optional.
template <class R>
void expectLikeTheJsonValueReader(const TextCase& c) {
    SCOPED_TRACE(c.name);
    const std::optional<R> direct = R::fromJsonText(c.text);
    const std::optional<R> parsed = readThroughJsonValue<R>(c.text);
    if (c.direct == Direct::reads) {
        ASSERT_TRUE(direct.has_value());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*direct, *parsed);
        // Comparing the written text as well catches a difference that shows in the output but
        // that the records' equality does not count.
        EXPECT_EQ(direct->toJson(), parsed->toJson());
    } else {
        EXPECT_FALSE(direct.has_value());
    }
}

// Nodes nested `records` deep, written by the record writer: each node below the top is an object
// inside its parent's list, so the text nests 2 * records - 1 levels.
std::string nodesText(int records) {
    // Starts from the innermost node and wraps it once per pass, so `records` = 1 skips the loop
    // and gives a single object. With 3 the levels are object, list, object, list, object: 2 * 3 -
    // 1 = 5.
    FixtureNode node([](FixtureNodeBuilder& b) { b.name() = QStringLiteral("leaf"); });
    for (int level = 1; level < records; ++level) {
        // The new parent is built as a temporary and then assigned over `node`, so the lambda's
        // reference still sees the previous node while it is added as the child.
        node = FixtureNode([&node](FixtureNodeBuilder& b) { b.children().add(node); });
    }
    return node.toJson().toStdString();
}

TEST(RecordFromText, ReadsWhatTheJsonValueReaderReadsAndStandsAsideOtherwise) {
    // The three raw literals join into one JSON text.
    const std::string full =
        R"({"code":"C1","tags":["a","b"],"note":"早餐","amount":42,"rate":0.5,"active":false,)"
        R"("createdAt":"2024-05-01T08:30:00.250Z","kind":"expense","inner":{"label":"in","count":3},)"
        R"("items":[{"label":"x"},{"label":"y","count":-1}],"counts":{"z":1,"a":null},"token":"s","id":7})";
    const TextCase cases[] = {
        {"every kind of field", full, Direct::reads},
        {"white space everywhere", " {\n\t\"code\" : \"c\" ,\r\n \"tags\" : [ \"a\" , \"b\" ] , \"inner\" : { \"label\" : \"l\" } } ",
         Direct::reads},
        {"escapes and surrogate pairs",
         R"({"code":"\"\\\/\b\f\n\r\t\u0000\u65e9 😀 \ud83d\ude00","note":"plain after escaped"})", Direct::reads},
        {"nulls read as missing keys", R"({"code":"c","note":null,"inner":null,"items":null,"tags":null})", Direct::reads},
        {"null list elements and map values where allowed", R"({"code":"c","counts":{"a":null,"b":2}})", Direct::reads},
        {"a repeated map key keeps its first place and the last value", R"({"code":"c","counts":{"a":1,"b":2,"a":3}})",
         Direct::reads},
        {"unknown keys of every shape", R"({"x":{"a":[1,{"b":null}],"c":"\u00e9"},"code":"c","y":[],"z":-1.5e-3})",
         Direct::reads},
        {"keys out of declaration order", R"({"id":1,"tags":[],"kind":"none","code":"c","amount":-3})", Direct::reads},
        {"a missing required list reads empty", R"({"code":"c"})", Direct::reads},
        {"the largest and smallest integers", R"({"code":"c","amount":9223372036854775807,"id":-9223372036854775808})",
         Direct::reads},
        {"integers and big numbers as reals", R"({"code":"c","rate":18446744073709551616})", Direct::reads},
        {"an integer as a real", R"({"code":"c","rate":3})", Direct::reads},
        {"non-finite reals as texts", R"({"code":"c","rate":"-INF"})", Direct::reads},
        {"a date with an offset", R"({"code":"c","createdAt":"2024-05-01T10:30:00+02:00"})", Direct::reads},
        {"a date without milliseconds", R"({"code":"c","createdAt":"2024-05-01T08:30:00Z"})", Direct::reads},

        {"a missing required text", R"({"tags":[]})", Direct::refuses},
        {"a repeated record key", R"({"code":"a","code":"b"})", Direct::refuses},
        {"a repeated key whose last value is null", R"({"code":"c","note":"x","note":null})", Direct::refuses},
        {"past the largest integer", R"({"code":"c","amount":9223372036854775808})", Direct::refuses},
        {"a real where an integer goes", R"({"code":"c","amount":5.0})", Direct::refuses},
        {"a number out of range", R"({"code":"c","rate":1e400})", Direct::refuses},
        {"an unknown non-finite text", R"({"code":"c","rate":"nan"})", Direct::refuses},
        {"a date that does not exist", R"({"code":"c","createdAt":"2024-02-30T00:00:00.000Z"})", Direct::refuses},
        {"an unknown enumeration name", R"({"code":"c","kind":"other"})", Direct::refuses},
        {"a text where a list goes", R"({"code":"c","tags":"a"})", Direct::refuses},
        {"a list where a record goes", R"({"code":"c","inner":[1]})", Direct::refuses},
        {"a null list element that may not be null", R"({"code":"c","tags":["a",null]})", Direct::refuses},
        {"a number where a bool goes", R"({"code":"c","active":1})", Direct::refuses},
        {"a lone surrogate", R"({"code":"\ud800"})", Direct::refuses},
        {"invalid UTF-8", "{\"code\":\"\xff\"}", Direct::refuses},
        {"a trailing comma", R"({"code":"c",})", Direct::refuses},
        {"text after the record", R"({"code":"c"} x)", Direct::refuses},
        {"a bad value under an unknown key", R"({"code":"c","x":[01]})", Direct::refuses},
        {"not an object", R"(["code","c"])", Direct::refuses},
        {"nothing", "", Direct::refuses},
    };
    for (const TextCase& c : cases) {
        expectLikeTheJsonValueReader<Fixture>(c);
    }

    // These rows need another record type, so they have their own table. 9007199254740993 is 2^53
    // + 1, which a double cannot hold exactly, so both readers have to arrive at the same value
    // for it.
    const TextCase amounts[] = {
        {"money as the shortest text of its number", R"({"money":12.3,"rate":7.12345,"parts":[0.1,1,-2,1e3,1e-7]})",
         Direct::reads},
        {"whole numbers past 2^53", R"({"money":9007199254740993,"rate":-9007199254740993})", Direct::reads},
        {"money as text", R"({"money":"12.3"})", Direct::refuses},
    };
    for (const TextCase& c : amounts) {
        expectLikeTheJsonValueReader<FixtureAmount>(c);
    }
}

TEST(RecordFromText, NestingRefusedPastTheLimitAsTheJsonValueReaderRefusesIt) {
    // An even limit makes the halving below exact. Then `atLimit` records nest kMaxJsonDepth - 1
    // levels and one record more nests kMaxJsonDepth + 1, so the two cases sit on either side of
    // the limit.
    ASSERT_EQ(kMaxJsonDepth % 2, 0);
    const int atLimit = kMaxJsonDepth / 2;  // 255 levels of text
    expectLikeTheJsonValueReader<FixtureNode>({"just within the limit", nodesText(atLimit), Direct::reads});
    expectLikeTheJsonValueReader<FixtureNode>({"past the limit", nodesText(atLimit + 1), Direct::refuses});
    // 5000 records nest 9999 levels. Both readers get this text, so each has to stop at the limit
    // instead of following the nesting down.
    expectLikeTheJsonValueReader<FixtureNode>({"far past the limit", nodesText(5000), Direct::refuses});
    // A deep value under a key the record does not know is refused like a deep value it knows.
    expectLikeTheJsonValueReader<FixtureNode>(
        {"deep under an unknown key", R"({"other":[)" + nodesText(atLimit) + "]}", Direct::refuses});
}

// Dates in the written form are read without the general ISO reader, to the same instant.
TEST(RecordFromText, WrittenDatesReadAsTheIsoReaderReadsThem) {
    // The dates probe the calendar rules: 1900 and 2100 are not leap years although divisible by
    // 4, 2000 is one because 400 divides it, and April has no 31st. The 1969 date is one
    // millisecond before the epoch, where the millisecond count is -1.
    for (const char* text : {"1900-02-28T23:59:59.999Z", "1900-02-29T00:00:00.000Z", "2000-02-29T12:00:00.000Z",
                             "2100-02-29T12:00:00.000Z", "1969-12-31T23:59:59.999Z", "1600-03-01T00:00:00.000Z",
                             "0000-01-01T00:00:00.000Z", "2024-04-31T00:00:00.000Z", "2024-12-31T00:00:00.001Z"}) {
        // Qt's own reader supplies the expected result, so the list needs no expected values. An
        // invalid date such as 1900-02-29 must then make the whole record unreadable.
        const QDateTime general = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
        const std::optional<Fixture> read =
            Fixture::fromJsonText(std::string(R"({"code":"C","createdAt":")") + text + "\"}");
        ASSERT_EQ(read.has_value(), general.isValid()) << text;
        if (read) {
            EXPECT_EQ(*read->createdAt(), general) << text;
            // QDateTime equality compares instants only, so the text and the time spec are checked
            // separately to show that the value really is held in UTC.
            EXPECT_EQ(read->createdAt()->toString(Qt::ISODateWithMs), general.toString(Qt::ISODateWithMs)) << text;
            EXPECT_EQ(read->createdAt()->timeSpec(), Qt::UTC) << text;
        }
    }
}

}  // namespace
