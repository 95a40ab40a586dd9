// Reading and writing a JSON array of 10,000 weather records against the plain nlohmann parse and
// dump of the same text (the floor), and rebuilding a record through an untouched builder. Money:
// reading 10,000 rows of amounts, and totalling 100,000 amounts exactly against the double sum.

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "common/utils/data_model/serializer_registry.h"

#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;
using WeatherList = ImmutableList<CommonResponseWeather>;

// Sets the size of the generated texts and also scales the items processed, so the reported rate
// is in records per second.
constexpr int recordCount = 10000;

// Some fields vary with i so that the records are not all alike, and the others are constant. For
// i = 75 the minute is 15, the icon 125, the temperature 10 and the wind degree 75. The minute is
// padded to two digits, so 5 becomes 05.
CommonResponseWeather weather(int i) {
    return CommonResponseWeather([i](CommonResponseWeatherBuilder& b) {
        b.updateTime() = QStringLiteral("2024-05-01T08:%1+08:00").arg(i % 60, 2, 10, QLatin1Char('0'));
        b.country() = "CN";
        b.location() = "杭州";
        b.text() = "多云";
        b.icon() = QString::number(100 + i % 50);
        b.temperature() = QString::number(10 + i % 25);
        b.windDegree() = QString::number(i % 360);
        b.windDirection() = "东北风";
        b.windScale() = "3";
        b.windSpeed() = "15";
        b.windGust() = "22";
        b.rainH1MM() = "0.0";
        b.pressure() = "1012";
        b.humidity() = "72";
        b.dew() = "12";
        b.cloud() = "40";
    });
}

// How answers read whole lists: through the registry's list serializer.
const SerializerRegistry& registry() {
    // Built once, on the first call, with the list factory for weather records that readList and
    // writeList use.
    static const SerializerRegistry instance = [] {
        SerializerRegistry r;
        r.addListFactory<CommonResponseWeather>();
        return r;
    }();
    return instance;
}

// Includes the JSON parse, so the difference between BM_ReadRecords and BM_ParseOnly is the cost
// of turning JSON into records.
WeatherList readList(const std::string& text) {
    return registry().deserialize<WeatherList>(Json::parse(text));
}

// Builds the JSON tree and then dumps it, so BM_WriteRecords less BM_DumpOnly leaves the cost of
// building the tree.
std::string writeList(const WeatherList& list) {
    return registry().serialize(list).dump();
}

// The text comes from writeList itself, so the reader gets exactly the form the writer produces.
// It is generated on first use and then shared; callers fetch it before their timed loop so that
// generating it is not counted.
const std::string& arrayText() {
    static const std::string text = [] {
        ListBuilder<CommonResponseWeather> list;
        for (int i = 0; i < recordCount; ++i) {
            list.add(weather(i));
        }
        return writeList(list.build());
    }();
    return text;
}

// The floor for BM_ReadRecords: the same text, parsed without making records.
void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = arrayText();
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    const std::string& text = arrayText();
    for (auto _ : state) {
        WeatherList list = readList(text);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_DumpOnly(benchmark::State& state) {
    // Parsed once outside the loop, because only the dump is to be timed.
    const Json json = Json::parse(arrayText());
    for (auto _ : state) {
        std::string text = json.dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_DumpOnly)->Unit(benchmark::kMillisecond);

void BM_WriteRecords(benchmark::State& state) {
    // The list is read back from the shared text, so it holds the same records whose JSON
    // BM_DumpOnly dumps.
    const WeatherList list = readList(arrayText());
    for (auto _ : state) {
        std::string text = writeList(list);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_RebuildUntouched(benchmark::State& state) {
    const CommonResponseWeather record = weather(1);
    for (auto _ : state) {
        // The empty argument stands for no change function at all, so this measures what a rebuild
        // costs by itself.
        CommonResponseWeather same = record.rebuild({});
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_RebuildUntouched);

void BM_RebuildOneField(benchmark::State& state) {
    const CommonResponseWeather record = weather(1);
    for (auto _ : state) {
        // weather(1) has the temperature 11, so setting 30 is a real change and not a rewrite of
        // the same value. Set against BM_RebuildUntouched, it shows what one changed field adds.
        CommonResponseWeather changed = record.rebuild([](auto& b) { b.temperature() = "30"; });
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_RebuildOneField);

using DayList = ImmutableList<ChargeOverviewResponseChartsDay>;

// Amounts are spread over 0.00 to 9999.99 by multiplying and wrapping: i = 127 gives 1005713,
// which wraps to 5713 and becomes 57.13. The largest product, 9999 * 104729, is about 1.05 billion
// and still fits an int; a much larger recordCount would not.
const std::string& dayRowsText() {
    static const std::string text = [] {
        Json rows = Json::array();
        for (int i = 0; i < recordCount; ++i) {
            rows.push_back(Json{{"date", "2024-05-01"},
                                {"inTotalMoney", (i * 7919 % 1000000) / 100.0},
                                {"outTotalMoney", (i * 104729 % 1000000) / 100.0},
                                {"inRowCount", i % 17},
                                {"outRowCount", i % 23}});
        }
        return rows.dump();
    }();
    return text;
}

// The floor for BM_ReadMoneyRows, over the same text.
void BM_ParseMoneyRowsOnly(benchmark::State& state) {
    const std::string& text = dayRowsText();
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_ParseMoneyRowsOnly)->Unit(benchmark::kMillisecond);

void BM_ReadMoneyRows(benchmark::State& state) {
    // Uses the list's serializer directly, since registry() is only given the weather list. Being
    // static, it is made once and not per iteration.
    static const CodecSerializer<DayList> serializer;
    const std::string& text = dayRowsText();
    for (auto _ : state) {
        DayList list = serializer.deserialize(Json::parse(text));
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_ReadMoneyRows)->Unit(benchmark::kMillisecond);

// Sets how many amounts are summed and scales the items processed. The products in chargeAmounts()
// are computed as int and reach about 792 million here; beyond roughly 271,000 amounts they would
// overflow.
constexpr int chargeCount = 100000;

// Amounts as charges carry them: cents read from the server's numbers.
const std::vector<Money>& chargeAmounts() {
    // Converted once and shared by both sum benchmarks, so they add the same amounts in the same
    // order.
    static const std::vector<Money> amounts = [] {
        std::vector<Money> list;
        list.reserve(chargeCount);
        for (int i = 0; i < chargeCount; ++i) {
            list.push_back(*Money::fromDouble((i * 7919 % 1000000) / 100.0));
        }
        return list;
    }();
    return amounts;
}

// Starts from a default Money on each iteration, so every pass adds up the full list afresh.
void BM_SumMoney(benchmark::State& state) {
    const auto& amounts = chargeAmounts();
    for (auto _ : state) {
        Money total;
        for (const Money& amount : amounts) {
            total += amount;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * chargeCount);
}
BENCHMARK(BM_SumMoney)->Unit(benchmark::kMicrosecond);

// The amounts are turned into doubles before the timed loop, so only the additions are compared
// with BM_SumMoney and not the conversion.
void BM_SumDouble(benchmark::State& state) {
    std::vector<double> amounts;
    for (const Money& amount : chargeAmounts()) {
        amounts.push_back(amount.toDouble());
    }
    for (auto _ : state) {
        double total = 0;
        for (const double amount : amounts) {
            total += amount;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * chargeCount);
}
BENCHMARK(BM_SumDouble)->Unit(benchmark::kMicrosecond);

}  // namespace
