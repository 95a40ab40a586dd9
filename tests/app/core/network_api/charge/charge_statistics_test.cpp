/*
 * Checks the statistics record: its JSON form, the range type and label derived from it, and the
 * reading of a stored map of such records. Reading a map sorts its entries into three groups:
 * readable ones, ones kept as null with an error line in the log, and ones dropped silently. A
 * counting logger is installed around those reads, so that the tests can tell a logged failure
 * from a silent one.
 */
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Statistics = ChargeOverviewResponseStatistics;
using StatisticsExt = ChargeOverviewResponseStatisticsExtension;

// Counts the error lines written while it is installed.
class CountingLogger : public AbstractLogger {
public:
    void d(const QString&) override {}
    void w(const QString&) override {}
    void e(const QString&) override { ++errors; }
    int errors = 0;
};

// Installs a counting logger for as long as the object lives, so it has to be created before the
// call whose log lines are to be counted.
class LogCount {
public:
    LogCount() : _logger(std::make_shared<CountingLogger>()), _scope(_logger) {}
    int errors() const { return _logger->errors; }

private:
    // Declared before _scope because members are initialised in this order and _scope is built
    // from _logger. The shared pointer also keeps the counter readable here.
    std::shared_ptr<CountingLogger> _logger;
    ScopedService<AbstractLogger> _scope;
};

// Range type 1 is the day range, which the label check below depends on.
const Statistics day([](ChargeOverviewResponseStatisticsBuilder& b) {
    b.familyId() = 3;
    b.inTotalMoney() = Money::fromUnits(125, 1);
    b.dateRangeType() = 1;
});

TEST(ChargeOverviewResponseStatistics, EmptyObjectReadsAndWritesEmpty) {
    const auto empty = Statistics::fromJson("{}");
    EXPECT_EQ(empty, Statistics());
    // Unset fields are left out of the JSON, not written as null.
    EXPECT_EQ(empty.toJson(), QStringLiteral("{}"));
    EXPECT_EQ(Statistics::fromJson(R"({"outTotalMoney":5})").outTotalMoney(), Money(5));
    EXPECT_EQ(Statistics::fromCache(day.toJson()), day);
}

// Known numbers map to their range; a missing value, 9 and -1 all give month. So a result of month
// does not prove that 6 was stored.
TEST(ChargeOverviewResponseStatistics, RangeTypeFallsBackToMonth) {
    const struct {
        std::optional<qint64> index;
        StatisticsRangeType range;
    } cases[] = {
        {std::nullopt, StatisticsRangeType::month}, {0, StatisticsRangeType::all},  {1, StatisticsRangeType::day},
        {4, StatisticsRangeType::custom},           {5, StatisticsRangeType::week}, {6, StatisticsRangeType::month},
        {9, StatisticsRangeType::month},            {-1, StatisticsRangeType::month},
    };
    for (const auto& c : cases) {
        const Statistics statistics([&](auto& b) { b.dateRangeType() = c.index; });
        // -99 marks the missing value in a failure message and is not used by another case.
        EXPECT_EQ(StatisticsExt::rangeType(statistics), c.range) << c.index.value_or(-99);
    }
    // The label is the range's, with the kind, in full.
    EXPECT_EQ(StatisticsExt::toChargeKindText(day, ChargeKind::income),
              StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType::day, ChargeKind::income, true));
    EXPECT_EQ(StatisticsExt::toChargeKindText(Statistics(), ChargeKind::expense),
              StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType::month, ChargeKind::expense, true));
}

TEST(ChargeOverviewResponseStatistics, FromCacheMapReadsAMixedMap) {
    // An ordered_json keeps its insertion order, and the expected key order 1, 3, 5, 4 rests on
    // that. The key 03 is read as a number and comes back as 3, while x is dropped. Entry 4 fails
    // because its familyId is a string.
    const Json stored = {
        {"1", day.toJson().toStdString()},  // a record's JSON text
        {"x", day.toMap()},                 // a key that is no number
        {"2", nullptr},                     // dropped
        {"03", Json::object({{"familyId", 4}})},
        {"5", "not json"},                  // unreadable: kept as a null entry
        {"4", Json::object({{"familyId", "4"}})},
    };
    LogCount logs;
    const auto map = StatisticsExt::fromCacheMap(stored);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->keys(), (std::vector<QString>{"1", "3", "5", "4"}));
    EXPECT_EQ(*map->value("1"), day);
    EXPECT_EQ((*map->value("3"))->familyId(), 4);
    // value returns an optional around an optional: the outer one says whether the key exists, the
    // inner one whether its record could be read. contains is asserted first so that the outer one
    // may be dereferenced.
    ASSERT_TRUE(map->contains("5"));
    EXPECT_EQ(*map->value("5"), std::nullopt);
    ASSERT_TRUE(map->contains("4"));
    EXPECT_EQ(*map->value("4"), std::nullopt);
    EXPECT_EQ(logs.errors(), 2);  // the two unreadable records, one line each
}

TEST(ChargeOverviewResponseStatistics, FromCacheMapOfOtherValues) {
    LogCount logs;
    EXPECT_EQ(StatisticsExt::fromCacheMap(Json()), std::nullopt);
    EXPECT_EQ(StatisticsExt::fromCacheMap(Json(5)), std::nullopt);
    // This is a JSON string and not an object. Text is parsed for a single record inside the map,
    // but not for the map as a whole.
    EXPECT_EQ(StatisticsExt::fromCacheMap(Json("{}")), std::nullopt);
    EXPECT_EQ(StatisticsExt::fromCacheMap(Json::array({day.toMap()})), std::nullopt);
    // A value that is no map counts as nothing stored, so it gives nullopt without an error line.
    EXPECT_EQ(logs.errors(), 0);

    const auto written = ChargeOverviewStatisticsMap().rebuild([](auto& b) {
        b.set("1", day);
        b.set("2", std::nullopt);
    });
    // A value that already is a statistics map is handed back as the same instance, so its null
    // entry for 2 survives.
    EXPECT_TRUE(StatisticsExt::fromCacheMap(written)->isSameInstance(written));
    // The stored JSON form of a written map reads back equal.
    EXPECT_EQ(StatisticsExt::fromCacheMap(record_detail::Codec<ChargeOverviewStatisticsMap>::write(written)),
              written.rebuild([](auto& b) { b.remove("2"); }));
}

}  // namespace
