// Key-value boxes: writing 10,000 keys to one box and committing them with flushAll, and reopening
// that box in a new run (loading all 10,000 rows).
#include "common/utils/storage/storage_util.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

constexpr int kKeys = 10000;
const QString kBox = QStringLiteral("room_values_1");

nlohmann::ordered_json sampleValue(int i) {
    return {{"familyId", i}, {"lastMessage", "charge " + std::to_string(i)}, {"unread", i % 7}, {"muted", false}};
}

void writeKeys(StorageBase& box) {
    for (int i = 0; i < kKeys; ++i) {
        QCoro::waitFor(box.write(QStringLiteral("%1_values").arg(i), sampleValue(i)));
    }
}

void BM_Write10kKeysAndFlushAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QCoro::waitFor(StorageUtil::initAsync(dir.path()));
        auto box = QCoro::waitFor(StorageUtil::openAsync(kBox));
        state.ResumeTiming();

        writeKeys(*box);
        QCoro::waitFor(StorageUtil::flushAll());

        state.PauseTiming();
        StorageUtil::shutdown();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Write10kKeysAndFlushAll)->Unit(benchmark::kMillisecond);

void BM_Reopen10kKeyBox(benchmark::State& state) {
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    writeKeys(*QCoro::waitFor(StorageUtil::openAsync(kBox)));
    StorageUtil::shutdown();

    for (auto _ : state) {
        QCoro::waitFor(StorageUtil::initAsync(dir.path()));
        auto box = QCoro::waitFor(StorageUtil::openAsync(kBox));
        benchmark::DoNotOptimize(box->read(QStringLiteral("9999_values")));
        state.PauseTiming();
        StorageUtil::shutdown();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Reopen10kKeyBox)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
