// A room's message list: merging a batch of 50 messages into rooms of 1,000 to 100,000 cached ones
// (new messages at the tail, an older page at the head, and changed and missing messages in the
// middle), and reading a 10,000-message cache back from its box in a new run.
#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/model/chat/chat_message_list.h"
#include "benchmarks/busy_ledger_messages.h"
#include "common/utils/convert/json_fast_parser.h"
#include "common/utils/data_model/field_codec.h"
#include "common/utils/storage/storage_util.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kBatch = 50;

ChatMessageItem message(qint64 msgId) {
    return busyLedgerMessage(12, msgId);
}

ChatMessages messages(qint64 from, qint64 count, qint64 step = 1) {
    ChatMessages out;
    out.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        out.push_back(message(from + i * step));
    }
    return out;
}

// Rooms hold msgIds 100,001 upwards in steps of 2, so odd ids fall between them. The room of each
// size is built once for all the merge benchmarks and all their runs (Google Benchmark calls a
// benchmark several times while it finds the number of iterations); after each timed merge the
// messages it added are taken out again, untimed, each where it stands, so the room comes back to
// what it was (messages that replaced cached ones are equal to them). A scan of the whole room to
// take them out costs milliseconds at 100,000 messages against microseconds for a merge at the
// tail, and Google Benchmark counts iterations by the timed part only: that made the benchmark run
// for more than ten minutes.
ChatMessageList& roomOf(qint64 size) {
    static std::map<qint64, std::unique_ptr<ChatMessageList>> rooms;
    std::unique_ptr<ChatMessageList>& room = rooms[size];
    if (!room) {
        room = std::make_unique<ChatMessageList>(1001, 12);
        room->updateMulti(messages(100001, size, 2), false);
    }
    return *room;
}

void runMerge(benchmark::State& state, const ChatMessages& batch) {
    const qint64 size = state.range(0);
    ChatMessageList& list = roomOf(size);
    // Newest first, so that the room's tail goes without moving the rest.
    std::vector<qint64> added;
    for (const ChatMessageItem& message : batch) {
        if (list.indexOfMsgId(*message.msgId()) < 0) {
            added.push_back(*message.msgId());
        }
    }
    std::sort(added.rbegin(), added.rend());
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.updateMulti(batch, false));
        state.PauseTiming();
        for (const qint64 msgId : added) {
            if (!list.deleteMessageByMsgId(msgId)) {
                state.SkipWithError("a merged message is missing");
            }
        }
        state.ResumeTiming();
    }
    if (list.length() != size) {
        state.SkipWithError("the room did not come back to its size");
    }
    state.SetComplexityN(size);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MergeNewAtTheTail(benchmark::State& state) {
    runMerge(state, messages(100001 + state.range(0) * 2, kBatch));
}
BENCHMARK(BM_MergeNewAtTheTail)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_MergeOlderPageAtTheHead(benchmark::State& state) {
    runMerge(state, messages(100001 - kBatch * 2, kBatch, 2));
}
BENCHMARK(BM_MergeOlderPageAtTheHead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// Half of the batch changes cached messages, half fills gaps between them, spread over the room.
void BM_MergeScatteredInTheMiddle(benchmark::State& state) {
    const qint64 size = state.range(0);
    ChatMessages batch;
    const qint64 stride = std::max<qint64>(1, size / kBatch);
    for (int i = 0; i < kBatch; ++i) {
        const qint64 at = 100001 + (i * stride) * 2;
        batch.push_back(i % 2 ? message(at + 1) : message(at));
    }
    runMerge(state, batch);
}
BENCHMARK(BM_MergeScatteredInTheMiddle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The start-up path: a new run opens the room's box, reads the cache record from its stored form
// and merges it into the empty list.
void BM_LoadCacheOf10kMessages(benchmark::State& state) {
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    {
        auto box = QCoro::waitFor(StorageUtil::openAsync(ChatMessageList::cacheBoxName(1001, 12)));
        const ImmutableList<ChatMessageItem> all(messages(100001, 10000));
        QCoro::waitFor(box->write(QStringLiteral("data"), ChatMessageCacheList([&](auto& b) { b.list() = all; })));
        if (!QCoro::waitFor(StorageUtil::flushAll())) {
            state.SkipWithError("the cached messages did not reach the file");
            return;
        }
    }
    StorageUtil::shutdown();
    for (auto _ : state) {
        state.PauseTiming();
        {
            QCoro::waitFor(StorageUtil::initAsync(dir.path()));
            ChatMessageList list(1001, 12);
            state.ResumeTiming();
            benchmark::DoNotOptimize(QCoro::waitFor(list.loadCache()));
            state.PauseTiming();
            if (list.length() != 10000) {
                state.SkipWithError("the cache did not read back whole");
            }
            StorageUtil::shutdown();
        }  // the list is freed outside the measurement
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadCacheOf10kMessages)->Unit(benchmark::kMillisecond);

// The cache record read alone from its stored JSON text (10,000 messages, and the 50 a room
// normally keeps) as a box reads it, against the parse of the same text alone, which is the floor:
// the quick reader the boxes use, and nlohmann's parser for comparison.
void BM_ReadCacheRecord(benchmark::State& state) {
    const ImmutableList<ChatMessageItem> all(messages(100001, state.range(0)));
    const std::string text = ChatMessageCacheList([&](auto& b) { b.list() = all; }).toJson().toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChatMessageCacheList::fromMap(record_detail::parseJson(text)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ReadCacheRecord)->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseCacheTextOnly(benchmark::State& state) {
    const ImmutableList<ChatMessageItem> all(messages(100001, state.range(0)));
    const std::string text = ChatMessageCacheList([&](auto& b) { b.list() = all; }).toJson().toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ParseCacheTextOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QuickParseCacheTextOnly(benchmark::State& state) {
    const ImmutableList<ChatMessageItem> all(messages(100001, state.range(0)));
    const std::string text = ChatMessageCacheList([&](auto& b) { b.list() = all; }).toJson().toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonFastParser::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_QuickParseCacheTextOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

// The cache read from its stored text message by message, as a room's first load reads it.
void BM_StreamCacheRecord(benchmark::State& state) {
    const ImmutableList<ChatMessageItem> all(messages(100001, state.range(0)));
    const std::string text = ChatMessageCacheList([&](auto& b) { b.list() = all; }).toJson().toStdString();
    for (auto _ : state) {
        const std::optional<ChatMessageCacheList> read = readChatMessageCacheList(text);
        if (!read || read->list()->size() != state.range(0)) {
            state.SkipWithError("the cache did not read back whole");
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_StreamCacheRecord)->Arg(10000)->Unit(benchmark::kMillisecond);

// The record built from the parsed value alone.
void BM_BuildCacheRecordOnly(benchmark::State& state) {
    const ImmutableList<ChatMessageItem> all(messages(100001, state.range(0)));
    const nlohmann::ordered_json json = ChatMessageCacheList([&](auto& b) { b.list() = all; }).toMap();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChatMessageCacheList::fromMap(json));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildCacheRecordOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
