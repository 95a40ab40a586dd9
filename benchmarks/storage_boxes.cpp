// Key-value boxes against the floor of the SQLite C API, side by side:
//  - writing 10,000 keys to one box and committing them with flushAll, against the same rows written
//    through one prepared statement in one transaction;
//  - reopening that box in a new run (opening the database, which checks every page first, and
//    loading all 10,000 rows), against opening the file and reading the same rows into memory;
//  - the page check alone (PRAGMA quick_check on a fresh connection to that file), what opening
//    spends before its first read.
// Only the work is timed (manual time): folders, set-up and teardown are outside the measurement. The
// keys and JSON values are made before timing on both sides; both sides turn the values into text.
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/storage/stored_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 10000;
const QString kBox = QStringLiteral("room_values_1");

Json sampleValue(int i) {
    return {{"familyId", i}, {"lastMessage", "charge " + std::to_string(i)}, {"unread", i % 7}, {"muted", false}};
}

struct Rows {
    std::vector<QString> keys;
    std::vector<std::string> keysUtf8;
    std::vector<Json> values;
};

const Rows& rows() {
    static const Rows r = [] {
        Rows made;
        for (int i = 0; i < kKeys; ++i) {
            made.keys.push_back(QStringLiteral("%1_values").arg(i));
            made.keysUtf8.push_back(made.keys.back().toStdString());
            made.values.push_back(sampleValue(i));
        }
        return made;
    }();
    return r;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The storage's tasks complete without waiting; a task that did not is a broken measurement.
template <typename Task>
bool completed(benchmark::State& state, const Task& task) {
    if (!task.isReady()) {
        state.SkipWithError("a storage task did not complete at once");
        return false;
    }
    return true;
}

void writeAll(benchmark::State& state, StorageBase& box, std::vector<Json> values) {
    const Rows& r = rows();
    for (int i = 0; i < kKeys; ++i) {
        if (!completed(state, box.write(r.keys[i], std::move(values[i])))) {
            return;
        }
    }
}

// ---- the floor: the same rows through the SQLite C API, same file settings and table

sqlite3* openRaw(const QString& folder) {
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

bool execRaw(benchmark::State& state, sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Writes every row in one transaction through one prepared statement; the values become text here.
void writeRaw(benchmark::State& state, sqlite3* db, sqlite3_stmt* put) {
    const Rows& r = rows();
    const std::string box = kBox.toStdString();
    if (!execRaw(state, db, "BEGIN IMMEDIATE")) {
        return;
    }
    sqlite3_bind_text(put, 1, box.data(), static_cast<int>(box.size()), SQLITE_STATIC);
    for (int i = 0; i < kKeys; ++i) {
        const std::string value = r.values[i].dump(-1, ' ', false, Json::error_handler_t::replace);
        sqlite3_bind_text(put, 2, r.keysUtf8[i].data(), static_cast<int>(r.keysUtf8[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(put, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(put) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
        }
        sqlite3_reset(put);
    }
    execRaw(state, db, "COMMIT");
}

sqlite3* prepareRawFile(benchmark::State& state, const QString& folder, sqlite3_stmt** put) {
    sqlite3* db = openRaw(folder);
    execRaw(state, db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS box_entries (box TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
            "PRIMARY KEY (box, key)) WITHOUT ROWID;");
    sqlite3_prepare_v3(db,
                       "INSERT INTO box_entries (box, key, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (box, key) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, put, nullptr);
    return db;
}

// Reads every row of the box into memory, as a box must hold them.
void readRaw(benchmark::State& state, const QString& folder) {
    const std::string box = kBox.toStdString();
    std::vector<std::pair<std::string, std::string>> loaded;
    sqlite3* db = openRaw(folder);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v3(db, "SELECT key, value FROM box_entries WHERE box = ?1", -1, 0, &select, nullptr);
    sqlite3_bind_text(select, 1, box.data(), static_cast<int>(box.size()), SQLITE_STATIC);
    while (sqlite3_step(select) == SQLITE_ROW) {
        loaded.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                        static_cast<size_t>(sqlite3_column_bytes(select, 0))),
                            std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                        static_cast<size_t>(sqlite3_column_bytes(select, 1))));
    }
    if (loaded.size() != static_cast<size_t>(kKeys)) {
        state.SkipWithError("the floor did not read every row");
        return;
    }
    benchmark::DoNotOptimize(Json::parse(loaded.back().second));
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
}

// Both sides run in every iteration, in turns, so a busy machine slows both alike. The reported time
// is the storage's; the counters give both means and their ratio. Each side gives the seconds of its
// work alone.
void sideBySide(benchmark::State& state, const std::function<double()>& storage, const std::function<double()>& floor) {
    double storageSeconds = 0;
    double floorSeconds = 0;
    bool storageFirst = true;
    for (auto _ : state) {
        double storageTime = 0;
        double floorTime = 0;
        if (storageFirst) {
            storageTime = storage();
            floorTime = floor();
        } else {
            floorTime = floor();
            storageTime = storage();
        }
        storageFirst = !storageFirst;
        storageSeconds += storageTime;
        floorSeconds += floorTime;
        state.SetIterationTime(storageTime);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["storage_ms"] = storageSeconds * 1000 / n;
    state.counters["floor_ms"] = floorSeconds * 1000 / n;
    state.counters["ratio"] = floorSeconds > 0 ? storageSeconds / floorSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// ---- writing 10,000 keys and committing them

double writeWithStorage(benchmark::State& state) {
    std::optional<QTemporaryDir> dir(std::in_place);
    QCoro::waitFor(StorageUtil::initAsync(dir->path()));
    auto box = QCoro::waitFor(StorageUtil::openAsync(kBox));
    std::vector<Json> values = rows().values;

    const auto start = Clock::now();
    writeAll(state, *box, std::move(values));
    completed(state, StorageUtil::flushAll());
    const double seconds = secondsSince(start);

    box.reset();
    StorageUtil::shutdown();
    return seconds;
}

double writeWithFloor(benchmark::State& state) {
    std::optional<QTemporaryDir> dir(std::in_place);
    sqlite3_stmt* put = nullptr;
    sqlite3* db = prepareRawFile(state, dir->path(), &put);

    const auto start = Clock::now();
    writeRaw(state, db, put);
    const double seconds = secondsSince(start);

    sqlite3_finalize(put);
    sqlite3_close_v2(db);
    return seconds;
}

void BM_Write10kKeysAndFlushAll(benchmark::State& state) {
    sideBySide(state, [&] { return writeWithStorage(state); }, [&] { return writeWithFloor(state); });
}
BENCHMARK(BM_Write10kKeysAndFlushAll)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- reopening a box of 10,000 keys in a new run

double reopenWithStorage(benchmark::State& state, const QString& folder) {
    const auto start = Clock::now();
    completed(state, StorageUtil::initAsync(folder));
    if (!completed(state, StorageUtil::openAsync(kBox))) {
        return 0;
    }
    // The box is registered and loaded now; reading goes to it without waiting.
    benchmark::DoNotOptimize(StorageUtil::database()->box(kBox)->value(QStringLiteral("9999_values")).json());
    const double seconds = secondsSince(start);

    StorageUtil::shutdown();
    return seconds;
}

double reopenWithFloor(benchmark::State& state, const QString& folder) {
    const auto start = Clock::now();
    readRaw(state, folder);
    return secondsSince(start);
}

void BM_Reopen10kKeyBox(benchmark::State& state) {
    // The same file serves both sides: written once by the storage.
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    writeAll(state, *QCoro::waitFor(StorageUtil::openAsync(kBox)), rows().values);
    StorageUtil::shutdown();

    sideBySide(
        state, [&] { return reopenWithStorage(state, dir.path()); }, [&] { return reopenWithFloor(state, dir.path()); });
}
BENCHMARK(BM_Reopen10kKeyBox)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- checking every page of that file, as opening does before it reads

double quickCheck(benchmark::State& state, const QString& folder) {
    sqlite3* db = openRaw(folder);
    sqlite3_stmt* check = nullptr;
    const auto start = Clock::now();
    sqlite3_prepare_v3(db, "PRAGMA quick_check", -1, 0, &check, nullptr);
    if (sqlite3_step(check) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok") {
        state.SkipWithError("the file did not pass its check");
    }
    sqlite3_finalize(check);
    const double seconds = secondsSince(start);
    sqlite3_close_v2(db);
    return seconds;
}

void BM_QuickCheck10kKeyBox(benchmark::State& state) {
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    writeAll(state, *QCoro::waitFor(StorageUtil::openAsync(kBox)), rows().values);
    StorageUtil::shutdown();
    for (auto _ : state) {
        state.SetIterationTime(quickCheck(state, dir.path()));
    }
    state.counters["file_kb"] =
        double(QFileInfo(QDir(dir.path()).filePath(QString::fromLatin1(LocalDatabase::kFileName))).size()) / 1024;
}
BENCHMARK(BM_QuickCheck10kKeyBox)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
