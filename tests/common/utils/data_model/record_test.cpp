/*
 * Pins down the behaviour of the macro-generated records along their whole path: JSON text or a
 * parsed value is read into a builder, the builder makes an immutable record, and the record is
 * written, compared, hashed or rebuilt. Exact JSON and error texts are compared, so a change of
 * wording or key order shows up here. Most tests start from one fully set record or from a short
 * JSON literal, and failures are caught as texts. Cache reads report through the logger service
 * instead, which a scoped recorder replaces. The last tests cover the serializer registry, the
 * immutable collections and the text form of reals.
 */
#include "tests/common/utils/data_model/fixture_record.h"

#include "common/utils/convert/json_depth.h"
#include "common/utils/data_model/serializer_registry.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// Keeps the error texts in the order they arrive and drops what goes to d and w, so a test can
// count the failures logged so far and search a given one by index.
class RecordingLogger : public AbstractLogger {
public:
    void d(const QString&) override {}
    void w(const QString&) override {}
    void e(const QString& text) override { errors.push_back(text); }
    std::vector<QString> errors;
};

// Installs a recording logger for the test's lifetime.
struct LogCapture {
    // Must stay declared before scope: members are initialized in declaration order and scope is
    // built from this pointer. They are destroyed in reverse, so the registration ends before this
    // member goes.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    ScopedService<AbstractLogger> scope{logger};
};

// The UTC spec matters beyond the clock values: writing a record refuses a date-time with another
// spec, even one that names the same instant.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Sets every field of Fixture. The values are picked to show losses: active is false against its
// default of true, and counts holds z before a with a null value, so a sorted map or a dropped
// null would change the expected texts. Tests that compare whole outputs depend on these values,
// so a change here means changing them too.
Fixture fullFixture() {
    return Fixture([](FixtureBuilder& b) {
        b.code() = QStringLiteral("C1");
        b.note() = QStringLiteral("早餐");
        b.amount() = 42;
        b.rate() = 0.5;
        b.active() = false;
        b.createdAt() = utc(2024, 5, 1, 8, 30, 0, 250);
        b.kind() = FixtureKind::expense;
        b.inner().label() = QStringLiteral("in");
        b.inner().count() = 3;
        b.tags() = {QStringLiteral("a"), QStringLiteral("b")};
        b.items().add(FixtureInner([](auto& i) { i.label() = QStringLiteral("x"); }));
        b.counts().set(QStringLiteral("z"), 1).set(QStringLiteral("a"), std::nullopt);
        b.token() = QStringLiteral("s3cret");
        b.dbId() = 7;
    });
}

// Turns an exception into its message so that failures can be compared as plain texts. An action
// that returns normally gives the fixed text "(no error)", which then shows up in the failed
// comparison. Only std::exception and its subclasses are caught; anything else leaves the helper
// and fails the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Takes UTF-8, since the literals are plain char texts. An exception from reading passes through,
// which is why the error tests can wrap this call in errorOf.
Fixture read(const char* json) {
    return Fixture::fromJson(QString::fromUtf8(json));
}

TEST(Record, WritesRequiredFirstThenPresentOptionalsInDeclarationOrder) {
    // tags is declared ninth but is required, so it follows code directly, ahead of the optionals.
    // dbId goes out under its JSON key id, the item without a count has no count key, and token is
    // written in full: the secret mark masks the text form, not the JSON.
    EXPECT_EQ(fullFixture().toJson().toStdString(),
              R"({"code":"C1","tags":["a","b"],"note":"早餐","amount":42,"rate":0.5,"active":false,)"
              R"("createdAt":"2024-05-01T08:30:00.250Z","kind":"expense","inner":{"label":"in","count":3},)"
              R"("items":[{"label":"x"}],"counts":{"z":1,"a":null},"token":"s3cret","id":7})");

    // Absent optionals are never written, not even as null; the default of `active` is written.
    const Fixture minimal([](auto& b) { b.code() = QStringLiteral("C"); });
    EXPECT_EQ(minimal.toJson().toStdString(), R"({"code":"C","tags":[],"active":true})");
}

TEST(Record, SubsetWriterWritesTheListedFieldsInTheListedOrder) {
    const Fixture f = fullFixture().rebuild([](auto& b) { b.note() = std::nullopt; });
    // note was cleared just above, so by default its key is left out although it was asked for;
    // asNull keeps the key with a null value.
    EXPECT_EQ(f.toSubsetMap({"id", "note", "inner", "code"}).dump(),
              R"({"id":7,"inner":{"label":"in","count":3},"code":"C1"})");
    EXPECT_EQ(f.toSubsetMap({"id", "note", "code"}, AbsentFields::asNull).dump(), R"({"id":7,"note":null,"code":"C1"})");
    // The list takes JSON keys, not member names: "id" finds the field and "dbId" does not. An
    // unknown name throws, so a misspelt key cannot silently shorten the output.
    EXPECT_EQ(errorOf([&] { f.toSubsetMap({"dbId"}); }), R"(Fixture has no field written as "dbId")");
}

TEST(Record, RoundTripGivesAnEqualRecordWithTheSameHash) {
    const Fixture original = fullFixture();
    const Fixture back = Fixture::fromJson(original.toJson());
    // Shows that reading made a new object, so the equality below has to compare field by field
    // and cannot succeed just because both share one instance.
    EXPECT_FALSE(back.isSameInstance(original));
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.hashCode(), original.hashCode());
    EXPECT_EQ(Fixture::fromMap(original.toMap()), original);

    // Changes a single map value from null to 2, so the comparison has to look inside the map and
    // tell null from a number.
    const Fixture changed = original.rebuild([](auto& b) { b.counts().set(QStringLiteral("a"), 2); });
    EXPECT_NE(changed, original);
}

TEST(Record, ReadingIgnoresExtraKeysAndNullValues) {
    const Fixture plain = read(R"({"code":"C","amount":1})");
    // A null value counts as an absent key, even for the required list tags, which then reads as
    // empty. The unknown key holds a nested object, which must be passed over as a whole for the
    // keys after it to be read.
    const Fixture noisy = read(R"({"extra":{"x":[1]},"code":"C","note":null,"amount":1,"inner":null,"tags":null})");
    EXPECT_EQ(noisy, plain);
    EXPECT_FALSE(noisy.note().has_value());
    EXPECT_FALSE(noisy.inner().has_value());
}

TEST(Record, MissingRequiredListReadsEmptyAndWritesBackAsEmptyArray) {
    // A required list starts out empty in the builder, so a missing key leaves it empty. A
    // required plain field such as code has no such start value and would fail the build.
    const Fixture f = read(R"({"code":"C"})");
    EXPECT_TRUE(f.tags().isEmpty());
    EXPECT_EQ(f.toMap()["tags"], Json::array());
    EXPECT_EQ(f.active(), true);  // builder default applies to the reader's builder too
}

TEST(Record, FieldKindsAreKeptApart) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: reads
    };
    // An integer is accepted for a real field, but a real is refused for an integer field even
    // when it is whole, as 5.0 is. Texts are not converted to numbers, apart from the names for
    // the non-finite values. Messages quote the value as JSON, so "5" and 5 stay distinguishable;
    // an unknown enum name is reported alone, and a value that is no object is reported under the
    // record's own name.
    const std::vector<Case> cases = {
        {R"({"code":"C","rate":5})", nullptr},
        {R"({"code":"C","rate":"NaN"})", nullptr},
        {R"({"code":"C","rate":"INF"})", nullptr},
        {R"({"code":"C","rate":"-INF"})", nullptr},
        {R"({"code":"C","amount":5.0})",
         R"(Deserializing to 'Fixture' failed due to: "amount" expects an integer, got 5.0)"},
        {R"({"code":"C","amount":"5"})", R"(Deserializing to 'Fixture' failed due to: "amount" expects an integer, got "5")"},
        {R"({"code":"C","rate":"5"})", R"(Deserializing to 'Fixture' failed due to: "rate" expects a number, got "5")"},
        {R"({"code":5})", R"(Deserializing to 'Fixture' failed due to: "code" expects a string, got 5)"},
        {R"({"code":"C","active":1})", R"(Deserializing to 'Fixture' failed due to: "active" expects true or false, got 1)"},
        {R"({"code":"C","kind":"bogus"})", "Deserializing to 'Fixture' failed due to: bogus"},
        {R"({"code":"C","tags":["a",null]})", R"(Deserializing to 'Fixture' failed due to: "tags" expects a string, got null)"},
        {R"({"code":"C","createdAt":"yesterday"})",
         R"(Deserializing to 'Fixture' failed due to: "createdAt" expects an ISO-8601 date-time, got "yesterday")"},
        {R"([1,2])", R"(Deserializing to 'Fixture' failed due to: "Fixture" expects a JSON object, got [1,2])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A null error stands for success and is swapped for the text errorOf gives then, so one
        // comparison serves both kinds of case.
        EXPECT_EQ(errorOf([&] { read(c.json); }), c.error ? c.error : "(no error)");
    }
    EXPECT_EQ(*read(R"({"code":"C","rate":5})").rate(), 5.0);
    EXPECT_TRUE(std::isnan(*read(R"({"code":"C","rate":"NaN"})").rate()));
    EXPECT_EQ(*read(R"({"code":"C","rate":"-INF"})").rate(), -HUGE_VAL);
}

TEST(Record, NonFiniteRealsAreWrittenAsTextsAndStayEqual) {
    // JSON has no numbers for these values, hence the texts. NaN differs from itself under plain
    // ==, so record equality has to treat two NaNs as equal, and the hash must agree with that.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        const Fixture f([&](auto& b) {
            b.code() = QStringLiteral("C");
            b.rate() = value;
        });
        const Fixture back = Fixture::fromJson(f.toJson());
        EXPECT_EQ(back, f);
        EXPECT_EQ(back.hashCode(), f.hashCode());
    }
    const Fixture nan([](auto& b) {
        b.code() = QStringLiteral("C");
        b.rate() = std::nan("");
    });
    EXPECT_EQ(nan.toMap()["rate"], "NaN");
}

TEST(Record, MoneyReadsTheNumbersShortestTextAndWritesItBack) {
    struct Case {
        const char* json;
        const char* money;    // the decimal read
        const char* written;  // toJson of the record read
    };
    // Reading goes by the shortest text of the number, so 12.30 arrives as 12.3 while
    // 0.30000000000000004 keeps its 17 digits. A whole amount that a double carries is written as
    // a real, 5 as 5.0. 9007199254740993 is 2^53 + 1, which no double holds, so it goes out with
    // its own digits and without the .0.
    const Case cases[] = {
        {R"({"money":12.3})", "12.3", R"({"money":12.3})"},
        {R"({"money":12.30})", "12.3", R"({"money":12.3})"},
        {R"({"money":-1234567.891})", "-1234567.891", R"({"money":-1234567.891})"},
        {R"({"money":0.30000000000000004})", "0.30000000000000004", R"({"money":0.30000000000000004})"},
        {R"({"money":5})", "5", R"({"money":5.0})"},
        {R"({"money":9007199254740993})", "9007199254740993", R"({"money":9007199254740993})"},
        {R"({"money":0.07,"rate":7.1234})", "0.07", R"({"money":0.07,"rate":7.1234})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const FixtureAmount amount = FixtureAmount::fromJson(QString::fromUtf8(c.json));
        ASSERT_TRUE(amount.money());
        EXPECT_EQ(amount.money()->toStdString(), c.money);
        EXPECT_EQ(amount.toJson().toStdString(), c.written);
        // 5 was written as 5.0, so the text can differ from the input; reading it again must still
        // give an equal record.
        EXPECT_EQ(FixtureAmount::fromJson(amount.toJson()), amount);
    }
    // A number inside quotes is refused even when its digits would make a valid amount, and an
    // amount out of range has its own message, which states the limit.
    EXPECT_EQ(errorOf([] { FixtureAmount::fromJson(QStringLiteral(R"({"money":"12.3"})")); }),
              R"(Deserializing to 'FixtureAmount' failed due to: "money" expects a number, got "12.3")");
    EXPECT_EQ(errorOf([] { FixtureAmount::fromJson(QStringLiteral(R"({"money":1e39})")); }),
              R"(Deserializing to 'FixtureAmount' failed due to: "money" expects a decimal number below 10^18, got 1e+39)");

    // The same amount written with more places is the same record.
    const FixtureAmount a([](auto& b) { b.money() = *Money::parse(std::string_view("12.3")); });
    const FixtureAmount b([](auto& b) { b.money() = *Money::parse(std::string_view("12.30")); });
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // The number of places stays part of the value and shows in the text form: this one prints as
    // 12.30 although it equals 12.3 and hashes the same.
    EXPECT_EQ(b.toString(), QStringLiteral("FixtureAmount {\n  money=12.30,\n}"));
}

// The keypad takes fourteen whole digits and two decimals: sixteen significant digits, more than a
// double carries. Such an amount is written with its own digits and read back as itself, by the text
// reader and by the parsed value's reader alike; amounts a double carries are written as before.
TEST(Record, MoneyADoubleCannotCarryIsWrittenAndReadWithItsOwnDigits) {
    // Near 10^14 doubles lie 1/64 apart, so 99999999999999.99 would turn into
    // 99999999999999.984375 on its way through one. 0.1 and 12.5 are there to show that ordinary
    // amounts keep their usual form.
    for (const char* text : {"99999999999999.99", "99999999999999.01", "0.1", "12.5", "-99999999999999.99"}) {
        SCOPED_TRACE(text);
        const Money value = *Money::parse(std::string_view(text));
        const FixtureAmount amount([&](auto& b) {
            b.money() = value;
            // Puts an amount that needs its own digits next to one that does not: the form is
            // chosen for each amount, so the list ends in 1.0 whatever stands before it.
            b.parts() = {value, Money(1)};
        });
        const std::string written = std::string(R"({"money":)") + text + R"(,"parts":[)" + text + ",1.0]}";
        EXPECT_EQ(amount.toJson().toStdString(), written);
        // Goes to the text reader directly and gives an optional, so a text it does not accept
        // would show as an empty result here instead of an exception.
        const std::optional<FixtureAmount> quick = FixtureAmount::fromJsonText(written);
        ASSERT_TRUE(quick);
        EXPECT_EQ(quick->money()->toStdString(), text);
        EXPECT_EQ(quick->parts()->first().toStdString(), text);
        const FixtureAmount parsed = FixtureAmount::fromJson(QString::fromStdString(written));
        EXPECT_EQ(parsed.money()->toStdString(), text);
        EXPECT_EQ(parsed, amount);
    }
}

// Amounts, rates and totals from outside stay below 10^18: a larger one (a stray 1e37 from a server
// or a cache) is refused where it is read, by the parsed value's reader and the text reader alike, and
// dropped with a log line from a cache, instead of failing the arithmetic of a screen later.
TEST(Record, DecimalsBeyondTheAmountRangeAreRefusedWhereTheyAreRead) {
    struct Case {
        const char* number;
        bool reads;
    };
    // The limit itself is refused on both sides of zero, whether written as an integer or as 1e18.
    // 999999999999999999 must be read as an integer, because as a double it would round to 10^18
    // and be refused. Doubles just below the limit are 128 apart, which gives the value ending in
    // 872. 18446744073709551615 is 2^64 - 1, so it fits only an unsigned 64-bit integer and covers
    // that kind of number.
    const Case cases[] = {
        {"0", true},
        {"99999999999999.99", true},
        {"-99999999999999.99", true},
        {"999999999999999999", true},
        {"-999999999999999999", true},
        {"999999999999999872.0", true},  // the largest double below 10^18
        {"1000000000000000000", false},
        {"-1000000000000000000", false},
        {"1e18", false},
        {"-1e18", false},
        {"18446744073709551615", false},
        {"1e37", false},
        {"1.7e37", false},
        {"-1e37", false},
        {"1e300", false},
    };
    for (const Case& c : cases) {
        // Money and Decimal are separate field types, so each number is tried through both.
        for (const char* key : {"money", "rate"}) {
            const std::string json = std::string(R"({")") + key + R"(":)" + c.number + "}";
            SCOPED_TRACE(json);
            const std::optional<FixtureAmount> direct = FixtureAmount::fromJsonText(json);
            if (c.reads) {
                const FixtureAmount amount = FixtureAmount::fromJson(QString::fromStdString(json));
                ASSERT_TRUE(direct);
                EXPECT_EQ(*direct, amount);
            } else {
                // The same refusal takes three forms: fromJson throws, fromJsonText returns
                // nothing, and fromCache returns nothing but logs one error.
                EXPECT_THROW(FixtureAmount::fromJson(QString::fromStdString(json)), DeserializationError);
                EXPECT_FALSE(direct);
                // From the cache: dropped, and the log says why.
                LogCapture log;
                EXPECT_FALSE(FixtureAmount::fromCache(Json::parse(json)));
                ASSERT_EQ(log.logger->errors.size(), 1u);
                EXPECT_TRUE(log.logger->errors[0].contains(QStringLiteral("below 10^18")));
            }
        }
    }
}

TEST(Record, TenThousandTenthsReadFromJsonSumToExactlyAThousand) {
    Json parts = Json::array();
    for (int i = 0; i < 10000; ++i) {
        // Stored as the double nearest to 0.1, not as a decimal. Each part becomes exactly one
        // tenth only because reading goes by the shortest text; adding up the doubles themselves
        // would drift away from 1000.
        parts.push_back(0.1);
    }
    const FixtureAmount amount = FixtureAmount::fromMap(Json{{"parts", parts}});
    Money sum;
    for (const Money& part : *amount.parts()) {
        sum += part;
    }
    EXPECT_EQ(sum.toFixed(2), QStringLiteral("1000.00"));
    EXPECT_EQ(FixtureAmount([&](auto& b) { b.money() = sum; }).toJson(), QStringLiteral(R"({"money":1000.0})"));
}

// {"children":[{"children":[...]}]} nested `levels` deep (objects and arrays both count).
std::string nestedNodesText(int levels) {
    std::string open;
    std::string close;
    // Odd levels are objects and even ones arrays. For 3 levels the loop opens {"children": and [
    // and collects ]} as the closing part, so the result is {"children":[{}]}. Each closing
    // bracket goes to the front, since the level opened last has to close first.
    for (int level = 1; level < levels; ++level) {
        open += level % 2 ? R"({"children":)" : "[";
        close.insert(0, level % 2 ? "}" : "]");
    }
    return open + (levels % 2 ? "{}" : "[]") + close;
}

Json nestedNodes(int levels) {
    // Builds the same shape as nestedNodesText, but from the innermost value outwards. Each
    // finished part is moved into the next container; copying it would duplicate the whole tree
    // built so far at each level, which adds up at 10000 levels.
    Json inner = levels % 2 ? Json::object() : Json::array();
    for (int level = levels - 1; level >= 1; --level) {
        Json outer = level % 2 ? Json::object() : Json::array();
        if (level % 2) {
            outer["children"] = std::move(inner);
        } else {
            outer.push_back(std::move(inner));
        }
        inner = std::move(outer);
    }
    return inner;
}

TEST(Record, JsonDeeperThanTheLimitIsRefusedNotOverflowed) {
    const std::string tooDeep = "JSON nested deeper than 256 levels";
    // The message above spells the limit out, so this stops the test at once if the constant
    // changes and the text does not.
    ASSERT_EQ(kMaxJsonDepth, 256);
    // At the limit it reads, from text and from a value.
    const FixtureNode atLimit = FixtureNode::fromJson(QString::fromStdString(nestedNodesText(kMaxJsonDepth)));
    // 256 is even, so the innermost container is an empty array: the deepest node has a children
    // list that is present and empty. Text and value must agree on that too.
    EXPECT_EQ(FixtureNode::fromMap(nestedNodes(kMaxJsonDepth)), atLimit);
    EXPECT_TRUE(atLimit.children()->first().children().has_value());

    // Past it: a clear failure, whether the JSON arrives as text or as a value built elsewhere.
    for (const int levels : {kMaxJsonDepth + 1, 10000}) {
        SCOPED_TRACE(levels);
        // Searches for the limit's text instead of comparing the whole message, so a prefix naming
        // the record does not matter here.
        EXPECT_NE(errorOf([&] { FixtureNode::fromJson(QString::fromStdString(nestedNodesText(levels))); }).find(tooDeep),
                  std::string::npos);
        EXPECT_NE(errorOf([&] { FixtureNode::fromMap(nestedNodes(levels)); }).find(tooDeep), std::string::npos);
        EXPECT_NE(errorOf([&] { FixtureNode::serializer().deserialize(nestedNodes(levels)); }).find(tooDeep),
                  std::string::npos);
    }
    LogCapture log;
    // The cache may hold a parsed value, a text, or a JSON string that contains the text. All
    // three reach the depth check and each logs its own error, hence the three entries below.
    EXPECT_FALSE(FixtureNode::fromCache(nestedNodes(10000)));
    EXPECT_FALSE(FixtureNode::fromCache(QString::fromStdString(nestedNodesText(10000))));
    EXPECT_FALSE(FixtureNode::fromCache(Json(nestedNodesText(10000))));
    ASSERT_EQ(log.logger->errors.size(), 3u);
    EXPECT_TRUE(log.logger->errors[0].contains(QString::fromStdString(tooDeep)));

    // A deep value where a text is expected is named, not written out.
    EXPECT_EQ(errorOf([] { FixtureNode::fromMap(Json{{"name", nestedNodes(10000)}}); }),
              R"(Deserializing to 'FixtureNode' failed due to: "name" expects a string, got {...})");
}

TEST(Record, ErrorTextsOfReadingAndBuilding) {
    // The absent key is noticed only when the builder builds, so the message is the builder's own,
    // wrapped once by the reader.
    EXPECT_EQ(errorOf([] { read(R"({"note":"n"})"); }),
              R"(Deserializing to 'Fixture' failed due to: Tried to construct class "Fixture" with null for non-nullable field "code".)");
    // A nested failure is wrapped once more by each enclosing record, the outermost first.
    EXPECT_EQ(errorOf([] { read(R"({"code":"C","inner":{"count":1}})"); }),
              "Deserializing to 'Fixture' failed due to: Deserializing to 'FixtureInner' failed due to: "
              R"(Tried to construct class "FixtureInner" with null for non-nullable field "label".)");
    // The second item is an empty object, so it lacks its label. The message names the record
    // types on the way down, but neither the field items nor the index.
    EXPECT_EQ(errorOf([] { read(R"({"code":"C","items":[{"label":"a"},{}]})"); }),
              "Deserializing to 'Fixture' failed due to: Deserializing to 'FixtureInner' failed due to: "
              R"(Tried to construct class "FixtureInner" with null for non-nullable field "label".)");

    // Building: a failing nested builder is named even when a plain required field is missing too.
    FixtureBuilder builder;
    // Touching inner creates its nested builder, so this optional field now has to build and needs
    // its required label. Had it been left alone, the record would simply have no inner.
    builder.inner().count() = 1;
    const std::string nested =
        R"(Tried to build class "Fixture" but nested builder for field "inner" threw: )"
        R"(Tried to construct class "FixtureInner" with null for non-nullable field "label".)";
    EXPECT_EQ(errorOf([&] { builder.build(); }), nested);
    builder.code() = QStringLiteral("C");
    // The text is the same with code set, so the nested failure did not depend on it. The failed
    // builds kept the nested builder with its count, which is why setting the label is enough to
    // succeed.
    EXPECT_EQ(errorOf([&] { builder.build(); }), nested);
    builder.inner().label() = QStringLiteral("L");
    EXPECT_EQ(builder.build().inner()->label(), QStringLiteral("L"));

    // A required nested record is built from its builder even when nobody touched it.
    EXPECT_EQ(errorOf([] { FixtureHolder(); }),
              R"(Tried to build class "FixtureHolder" but nested builder for field "inner" threw: )"
              R"(Tried to construct class "FixtureInner" with null for non-nullable field "label".)");
    EXPECT_EQ(FixtureHolder([](auto& b) { b.inner().label() = QStringLiteral("L"); }).inner().label(), QStringLiteral("L"));

    // A failed build leaves the builder as it was: set the missing field and build again.
    FixtureBuilder missing;
    missing.note() = QStringLiteral("kept");
    EXPECT_EQ(errorOf([&] { missing.build(); }),
              R"(Tried to construct class "Fixture" with null for non-nullable field "code".)");
    missing.code() = QStringLiteral("C");
    EXPECT_EQ(missing.build().note(), QStringLiteral("kept"));
}

TEST(Record, BuildersCopyOnFirstTouchAndReuseUntouchedInstances) {
    const Fixture source = fullFixture();
    // A builder with no changes hands back the very instance it came from, so an idle rebuild
    // gives no new record; an empty updater is accepted as well.
    EXPECT_TRUE(source.toBuilder().build().isSameInstance(source));
    EXPECT_TRUE(source.rebuild({}).isSameInstance(source));

    // A rebuild changes only the copy; the unchanged nested record and list are reused, not copied.
    const Fixture changed = source.rebuild([](auto& b) { b.note() = QStringLiteral("lunch"); });
    EXPECT_EQ(source.note(), QStringLiteral("早餐"));
    EXPECT_EQ(changed.note(), QStringLiteral("lunch"));
    EXPECT_NE(changed, source);
    EXPECT_TRUE(changed.inner()->isSameInstance(*source.inner()));
    EXPECT_TRUE(changed.tags().isSameInstance(source.tags()));

    // Setting a field to the value it has gives an equal (new) record.
    const Fixture same = source.rebuild([](auto& b) { b.amount() = 42; });
    // Assigning marks the builder as changed without comparing values, so a new instance appears
    // even when nothing differs. Code that wants to know whether data changed has to use equality,
    // not isSameInstance.
    EXPECT_FALSE(same.isSameInstance(source));
    EXPECT_EQ(same, source);
    EXPECT_EQ(same.hashCode(), source.hashCode());

    // After build the builder represents what it built, and can be changed and built again.
    FixtureBuilder builder = source.toBuilder();
    builder.inner().count() = 9;
    const Fixture first = builder.build();
    // The first build became the builder's new starting point, so building again without a change
    // returns that same record.
    EXPECT_TRUE(builder.build().isSameInstance(first));
    // The builder goes on from a list that first already owns. It has to copy before adding, or
    // first would grow as well; the sizes 2 and 3 below show that it does.
    builder.tags().add(QStringLiteral("c"));
    const Fixture second = builder.build();
    EXPECT_EQ(*first.inner()->count(), 9);
    EXPECT_EQ(first.tags().size(), 2);
    EXPECT_EQ(second.tags().size(), 3);
    EXPECT_EQ(*source.inner()->count(), 3);

    // replace: the builder now represents the given record.
    builder.replace(source);
    EXPECT_TRUE(builder.build().isSameInstance(source));
}

TEST(Record, NestedFieldsOnTheBuilder) {
    // Merely reading an optional nested field makes it present and empty; = std::nullopt clears it.
    FixtureBuilder builder;
    builder.code() = QStringLiteral("C");
    // The result is unused on purpose: the accessor itself starts the nested builder, and that
    // alone makes the field present.
    builder.items();
    builder.counts();
    const Fixture read = builder.build();
    ASSERT_TRUE(read.items().has_value());
    EXPECT_TRUE(read.items()->isEmpty());
    ASSERT_TRUE(read.counts().has_value());

    builder.items() = std::nullopt;
    builder.counts() = std::nullopt;
    const Fixture cleared = builder.build();
    EXPECT_FALSE(cleared.items().has_value());
    EXPECT_FALSE(cleared.counts().has_value());

    const Fixture withInner = fullFixture();
    const Fixture noInner = withInner.rebuild([](auto& b) { b.inner() = std::nullopt; });
    EXPECT_FALSE(noInner.inner().has_value());
    // The nested field takes an optional record as a whole, so what was cleared can be put back
    // without setting its fields one by one.
    const Fixture innerAgain = noInner.rebuild([&](auto& b) { b.inner() = withInner.inner(); });
    EXPECT_EQ(innerAgain, withInner);
}

TEST(Record, MapValuesMayBeNullAndKeepTheirOrder) {
    const Fixture f = read(R"({"code":"C","counts":{"b":null,"a":2}})");
    ASSERT_TRUE(f.counts().has_value());
    const auto& counts = *f.counts();
    EXPECT_EQ(counts.keys(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    // The lookup returns a pointer, which keeps two cases apart: a null pointer means the key is
    // absent, while a pointer to an empty optional means the key is there with a null value.
    ASSERT_NE(counts.value(QStringLiteral("b")), nullptr);
    EXPECT_FALSE(counts.value(QStringLiteral("b"))->has_value());
    EXPECT_EQ(f.toMap()["counts"].dump(), R"({"b":null,"a":2})");
}

TEST(Record, DateTimesAreUtcBothWays) {
    // 16:30 at +08:00 is 08:30 in UTC. Writing gives UTC with a Z and three decimals, even when
    // the text read had none. In the case further down, the digits after the milliseconds are not
    // kept: .123456 reads as 123 ms.
    const Fixture f = read(R"({"code":"C","createdAt":"2024-05-01T16:30:00+08:00"})");
    EXPECT_EQ(*f.createdAt(), utc(2024, 5, 1, 8, 30, 0));
    EXPECT_EQ(f.toMap()["createdAt"], "2024-05-01T08:30:00.000Z");
    EXPECT_EQ(*read(R"({"code":"C","createdAt":"2024-05-01T08:30:00.123456Z"})").createdAt(),
              utc(2024, 5, 1, 8, 30, 0, 123));

    // Writing refuses these instead of converting them. What counts is the time spec and not the
    // instant, so local time is refused even on a machine whose clock runs in UTC.
    for (const QDateTime& notUtc : {QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::LocalTime),
                                    QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::OffsetFromUTC, 3600)}) {
        const Fixture local([&](auto& b) {
            b.code() = QStringLiteral("C");
            b.createdAt() = notUtc;
        });
        EXPECT_EQ(errorOf([&] { local.toJson(); }), "Must be in utc for serialization.");
    }
}

// The form the program writes is read on a quick path; it must agree with the general ISO reader on
// every text of that shape, and leave the rest (out of range, 24:00) to it.
TEST(Record, WrittenDateTimesReadAsTheIsoReaderReadsThem) {
    for (const char* text : {"2024-05-01T08:30:00.000Z", "2024-05-01T08:30:00.123Z", "1970-01-01T00:00:00.000Z",
                             "2024-02-29T23:59:59.999Z", "0001-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z",
                             "2023-02-29T08:30:00.000Z", "2024-13-01T08:30:00.000Z", "2024-05-01T24:00:00.000Z",
                             "2024-05-01T08:60:00.000Z", "2024-05-01T08:30:60.000Z", "2024-05-01T08:3a:00.000Z",
                             "2024-05-01 08:30:00.000Z"}) {
        // Qt's own reader decides at run time which of the texts are valid and what they mean, so
        // the list carries no verdicts. It mixes the first and last years, a real and an
        // impossible 29 February, and fields out of range.
        const QDateTime general = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
        const std::string json = std::string(R"({"code":"C","createdAt":")") + text + "\"}";
        if (general.isValid()) {
            const QDateTime read = *Fixture::fromJson(QString::fromStdString(json)).createdAt();
            EXPECT_EQ(read, general) << text;
            // Checked separately because QDateTime compares instants: a local time for the same
            // moment would pass the comparison above, yet fail later when the record is written.
            EXPECT_EQ(read.timeSpec(), Qt::UTC) << text;
        } else {
            EXPECT_FALSE(errorOf([&] { Fixture::fromJson(QString::fromStdString(json)); }).empty()) << text;
        }
    }
}

TEST(Record, FromCache) {
    LogCapture log;
    const Fixture f = fullFixture();
    // A cached record comes back as the same instance, with no copying or parsing. The lines below
    // read it from a parsed value, from a text and from a JSON string that holds the text.
    EXPECT_TRUE(Fixture::fromCache(f)->isSameInstance(f));
    EXPECT_EQ(Fixture::fromCache(f.toMap()), f);
    EXPECT_EQ(Fixture::fromCache(f.toJson()), f);
    EXPECT_EQ(Fixture::fromCache(Json(f.toJson().toStdString())), f);
    EXPECT_TRUE(log.logger->errors.empty());

    // Nothing that could hold a record: null, without a log line.
    for (const Json& value : {Json(), Json(5), Json(true), Json::array(), Json("null")}) {
        EXPECT_FALSE(Fixture::fromCache(value).has_value()) << value.dump();
    }
    // A null QString belongs to the same group: nothing was cached, so nothing is logged.
    EXPECT_FALSE(Fixture::fromCache(QString()).has_value());
    EXPECT_TRUE(log.logger->errors.empty());

    // Unreadable: null and one error line each.
    EXPECT_FALSE(Fixture::fromCache(QStringLiteral("{not json")).has_value());
    ASSERT_EQ(log.logger->errors.size(), 1u);
    // This one is valid JSON but no valid record, so it fails on the missing code and not on the
    // syntax. The log keeps the earlier line, so the new one is at index 1.
    EXPECT_FALSE(Fixture::fromCache(Json::parse(R"({"note":"no code"})")).has_value());
    ASSERT_EQ(log.logger->errors.size(), 2u);
    EXPECT_TRUE(log.logger->errors[1].contains(QStringLiteral("non-nullable field \"code\"")));
}

TEST(Record, TextFormNestsAndMasksSecrets) {
    // Unlike the JSON, this form follows pure declaration order, uses the member name dbId instead
    // of the key id, and masks token. A nested record is indented by two more spaces, also inside
    // a list, and its absent fields are left out.
    EXPECT_EQ(fullFixture().toString(),
              "Fixture {\n"
              "  code=C1,\n"
              "  note=早餐,\n"
              "  amount=42,\n"
              "  rate=0.5,\n"
              "  active=false,\n"
              "  createdAt=2024-05-01T08:30:00.250Z,\n"
              "  kind=expense,\n"
              "  inner=FixtureInner {\n"
              "    label=in,\n"
              "    count=3,\n"
              "  },\n"
              "  tags=[a, b],\n"
              "  items=[FixtureInner {\n"
              "    label=x,\n"
              "  }],\n"
              "  counts={z: 1, a: null},\n"
              "  token=******,\n"
              "  dbId=7,\n"
              "}");
}

TEST(Record, WritingNeverThrowsOnUnpairedSurrogates) {
    // A QString may hold half of a surrogate pair, which UTF-8 cannot express. Writing puts U+FFFD
    // in its place and keeps the rest, so one broken character does not cost the whole record.
    const Fixture f([](auto& b) { b.code() = QString(QChar(0xD800)) + QStringLiteral("x"); });
    QString json;
    EXPECT_NO_THROW(json = f.toJson());
    EXPECT_EQ(json, QStringLiteral("{\"code\":\"\uFFFDx\",\"tags\":[],\"active\":true}"));
}

TEST(Record, EqualityAndHash) {
    const Fixture a = fullFixture();
    const Fixture b = fullFixture();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_EQ(qHash(a), qHash(b));
    // Hash codes stay below 2^29 = 536870912.
    EXPECT_LT(a.hashCode(), 1 << 29);
    // Maps compare key by key whatever their order.
    const Fixture reordered = a.rebuild([](auto& r) {
        // The fixture has z before a. Since equality ignores the order, the hash must ignore it
        // too, or equal records would land in different buckets of a hash table. The JSON of the
        // two still differs, because writing keeps the order.
        r.counts() = ImmutableMap<std::optional<qint64>>{{QStringLiteral("a"), std::nullopt}, {QStringLiteral("z"), 1}};
    });
    EXPECT_EQ(reordered, a);
    EXPECT_EQ(reordered.hashCode(), a.hashCode());
    EXPECT_NE(a.rebuild([](auto& r) { r.token() = std::nullopt; }), a);
    EXPECT_NE(a.rebuild([](auto& r) { r.items().add(FixtureInner([](auto& i) { i.label() = QStringLiteral("y"); })); }), a);
}

TEST(SerializerRegistry, HoldsOnlyWhatIsRegistered) {
    SerializerRegistry registry;
    EXPECT_EQ(registry.find<Fixture>(), nullptr);
    EXPECT_EQ(registry.find<FixtureKind>(), nullptr);
    EXPECT_FALSE(registry.hasBuilderFactory<ImmutableList<Fixture>>());
    // rfind with position 0 looks only at the start of the message, so a result of 0 means it
    // begins with this text; the rest is left open. An unregistered type throws here, while find
    // above just returns null.
    EXPECT_EQ(errorOf([&] { registry.deserialize<Fixture>(Json::object()); }).rfind("No serializer is registered", 0), 0u);

    // These three calls supply what the checks above found absent. The list of records has a
    // registration of its own, next to that of the record.
    registry.addRecord<Fixture>();
    registry.addEnum<FixtureKind>();
    registry.addListFactory<Fixture>();
    ASSERT_NE(registry.find<Fixture>(), nullptr);
    // The registry hands out the type's own serializer and no copy, so looking it up by type or by
    // wire name gives the same address.
    EXPECT_EQ(registry.find<Fixture>(), &Fixture::serializer());
    EXPECT_EQ(registry.findByWireName(QStringLiteral("Fixture")), &Fixture::serializer());
    EXPECT_EQ(registry.findByWireName(QStringLiteral("FixtureKind"))->wireName(), QStringLiteral("FixtureKind"));
    EXPECT_TRUE(registry.newBuilder<ImmutableList<Fixture>>().has_value());

    const Fixture f = fullFixture();
    EXPECT_EQ(registry.serialize(f), f.toMap());
    EXPECT_EQ(registry.deserialize<FixtureKind>(Json("income")), FixtureKind::income);
    EXPECT_EQ(errorOf([&] { registry.deserialize<FixtureKind>(Json("x")); }),
              "Deserializing to 'FixtureKind' failed due to: x");
    const auto list = registry.deserialize<ImmutableList<Fixture>>(Json::array({f.toMap(), f.toMap()}));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], f);
    // Nothing above registers QDateTime or double, so a new registry can read these by itself. The
    // integer 5 is accepted for a double, as it is in a record field.
    EXPECT_EQ(registry.deserialize<QDateTime>(Json("2024-05-01T08:30:00Z")), utc(2024, 5, 1, 8, 30, 0));
    EXPECT_EQ(registry.deserialize<double>(Json(5)), 5.0);
}

TEST(ImmutableCollections, BuildersCopyOnlyWhenChanged) {
    const ImmutableList<qint64> list{1, 2, 3};
    ListBuilder<qint64> builder = list.toBuilder();
    EXPECT_EQ(builder.size(), 3);
    // Asking for the size does not count as a change, so the builder still returns the original
    // list. The removal below works on a copy, and list keeps its three values.
    EXPECT_TRUE(builder.build().isSameInstance(list));
    builder.removeWhere([](qint64 v) { return v == 2; });
    EXPECT_EQ(builder.build(), (ImmutableList<qint64>{1, 3}));
    EXPECT_EQ(list, (ImmutableList<qint64>{1, 2, 3}));

    // The key b occurs twice: it keeps its first place but takes the last value, so the keys are
    // b, a and b holds 3.
    const ImmutableMap<qint64> map{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}};
    EXPECT_EQ(map.keys(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(*map.value(QStringLiteral("b")), 3);
    EXPECT_TRUE(map.toBuilder().build().isSameInstance(map));
    const auto changed = map.rebuild([](auto& m) { m.remove(QStringLiteral("b")); });
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(map.size(), 2);
}

TEST(RealText, ShortestRoundTrip) {
    // Whole values keep a .0, so the text still reads as a real and not as an integer. Otherwise
    // the text has just the digits needed to get the same double back: 39.9042 needs six, 0.1 +
    // 0.2 needs seventeen. 1e21 shows the form with an exponent.
    EXPECT_EQ(realText(120), QStringLiteral("120.0"));
    EXPECT_EQ(realText(0), QStringLiteral("0.0"));
    EXPECT_EQ(realText(39.9042), QStringLiteral("39.9042"));
    EXPECT_EQ(realText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(realText(-2.5), QStringLiteral("-2.5"));
    EXPECT_EQ(realText(1e21), QStringLiteral("1e+21"));
    EXPECT_EQ(realText(std::nan("")), QStringLiteral("NaN"));
}

}  // namespace
