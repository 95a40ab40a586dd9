// Reading a 10 MB event stream (new-message events with a charge, pongs, keep-alive comments and
// blank lines, CRLF and LF line ends, Chinese text) into events, in chunks of 1 byte to 64 KiB as the
// network hands them over. The parser must never be what holds the stream up: the goal is at least
// 100 MB/s at the chunk sizes a socket delivers.

#include "app/utils/sse_client/sse_event_parser.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray streamOf10MB() {
    QByteArray body;
    body.reserve(10 * 1024 * 1024 + 4096);
    qint64 msgId = 1;
    while (body.size() < 10 * 1024 * 1024) {
        const QByteArray id = QByteArray::number(msgId++);
        body += ": keep-alive\n\n";
        body += "event: FAMILY_MESSAGE_NEW\r\n";
        body += "data: {\"businessType\":\"FAMILY_MESSAGE_NEW\",\"familyId\":12,\"senderId\":7,\"msgId\":" + id +
                ",\"data\":{\"id\":\"m" + id + "\",\"guid\":\"3f1c2a9e-8d7b-4c1a-9e55-0b6f1d2c3a4b\",\"status\":1,"
                "\"serverDate\":\"2024/05/02 00:30:01\",\"clientDate\":\"2024/05/02 00:30:00\","
                "\"clientTimezone\":120,\"msgId\":" + id + ",\"read\":false,\"familyId\":12,\"memId\":7,"
                "\"loadDataType\":5,\"loadData\":{\"text\":\"早餐15.00 和朋友一起\",\"accountingItem\":{"
                "\"imageKeyList\":[],\"type\":2,\"categoryName\":\"早餐\",\"money\":15.0,"
                "\"itemDate\":\"2024/05/02 00:30:00\"}}}}\r\n\r\n";
        body += "event: @pong\ndata:\n\n";
        body += "\n";
    }
    return body;
}

void BM_ParseStream(benchmark::State& state) {
    static const QByteArray body = streamOf10MB();
    const qsizetype chunk = state.range(0);
    std::int64_t events = 0;
    for (auto _ : state) {
        SSEEventParser parser([&events](SSEModel event) {
            benchmark::DoNotOptimize(event);
            ++events;
        });
        for (qsizetype at = 0; at < body.size(); at += chunk) {
            parser.feed(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * body.size());
    state.counters["events"] = benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ParseStream)->Arg(1)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
