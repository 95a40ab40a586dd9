// 1,000 sequential signed POSTs through XHttp to the loopback test server (which checks every
// signature), and, apart from that round trip, the client's own work per call: adding the common
// fields, signing, and reading a typical answer's envelope into a record.

#include "common/utils/config/app_env.h"
#include "common/utils/data_model/record.h"
#include "common/utils/data_model/serializer_registry.h"
#include "common/utils/http/x_http.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/server/test_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

// One field list drives both record macros below, so the declaration and the implementation cannot
// drift apart. The required fields are id and guid, and answerData supplies all eight.
#define BENCH_CHARGE_FIELDS(F)    \
    F(qint64, id, required)       \
    F(QString, guid, required)    \
    F(qint64, familyId, optional) \
    F(QString, money, optional)   \
    F(QString, categoryKey, optional) \
    F(QString, remark, optional)  \
    F(qint64, chargeTime, optional) \
    F(bool, income, optional)
QB_RECORD(BenchCharge, BENCH_CHARGE_FIELDS)
QB_RECORD_IMPL(BenchCharge, BENCH_CHARGE_FIELDS)

// Reaches the client's signing step directly, so its cost can be measured without the network.
struct XHttpTestAccess {
    // The body is passed on by pointer, so it must outlive the task. BM_ClientOverheadPerPost
    // keeps it in a local variable while finish() waits.
    static QCoro::Task<XHttpRequest> sign(QString path, nlohmann::ordered_json* body) {
        return XHttp::_makeMd5SignAsync(XHttpMethod::post, std::move(path), XHttp::RequestData(body), nullptr, QString(), 0);
    }
};

namespace {

using Json = nlohmann::ordered_json;

// Connects a coroutine to a blocking caller. The result is stored before the loop is told to quit,
// so finish() finds it once exec() returns.
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>* out, QEventLoop* loop) {
    out->emplace(co_await std::move(task));
    loop->quit();
}

// Runs a task to its end on this thread's event loop, sleeping while nothing happens.
template <typename T>
T finish(QCoro::Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    drive<T>(std::move(task), &out, &loop);
    // A task that never had to wait is already done here, and its quit() came before the loop was
    // running and had no effect. Entering the loop anyway would block until the timer fires, so it
    // is skipped.
    if (!out) {
        // Bounds the wait to 10 seconds, so a call that never completes cannot hang the run.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Still empty means the timer ended the loop, not the task.
    if (!out) {
        throw std::runtime_error("call did not finish");
    }
    return std::move(*out);
}

// Each call gets its own guid and chargeTime, while the number of digits stays the same: i = 0
// ends the guid in 100000000000 and i = 999 in 100000000999. Requests therefore differ in content
// but not in length.
Json chargeBody(int i) {
    return Json{{"familyId", 1001},
                {"guid", "7f1c2a9e-3b4d-4c5e-8f60-" + std::to_string(100000000000 + i)},
                {"money", "128.50"},
                {"categoryKey", "food_dinner"},
                {"remark", "晚饭 with friends"},
                {"chargeTime", 1714550400 + i},
                {"income", false},
                {"location", {{"latitude", 30.27}, {"longitude", 120.15}, {"city", "杭州"}}}};
}

// Used both as the loopback server's scripted reply and as the data of the envelope in
// BM_ClientOverheadPerPost, so the two benchmarks read the same record.
const Json answerData = Json{{"id", 88},
                             {"guid", "7f1c2a9e-3b4d-4c5e-8f60-100000000000"},
                             {"familyId", 1001},
                             {"money", "128.50"},
                             {"categoryKey", "food_dinner"},
                             {"remark", "晚饭 with friends"},
                             {"chargeTime", 1714550400},
                             {"income", false}};

// Times the whole call, including building the body and the server's handling of it. It depends on
// the server, environment, serializers and client that main() sets up before running the
// benchmarks.
void BM_SignedPostRoundTrip(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        Json body = chargeBody(i++);
        const auto response = finish(XHttp::post<BenchCharge>(QStringLiteral("/chat/message/send"), body));
        // A failed call stops the run with an error, so quick failures are not averaged in as fast
        // posts.
        if (!response.isSuccess()) {
            state.SkipWithError(response.errorMessage().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignedPostRoundTrip)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Nothing is sent here. The answer text is dumped once before the loop, so an iteration covers
// building the body, signing it, parsing the answer and converting it to a record.
void BM_ClientOverheadPerPost(benchmark::State& state) {
    const std::string answer = Json{{"status", true}, {"code", 0}, {"message", ""}, {"data", answerData}}.dump();
    int i = 0;
    for (auto _ : state) {
        Json body = chargeBody(i++);
        XHttpRequest request = finish(XHttpTestAccess::sign(QStringLiteral("/chat/message/send"), &body));
        const Json envelope = Json::parse(answer);
        const auto response = ApiResponse<BenchCharge>::fromEnvelope(envelope, &bvConvert<BenchCharge>);
        benchmark::DoNotOptimize(request.headers);
        benchmark::DoNotOptimize(response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientOverheadPerPost)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Test mode moves Qt's standard folders to separate test locations, so the run leaves the
    // user's real data alone. It comes first so that no path is looked up before it applies.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    qbtest::TestServer loopback;
    if (!loopback.start()) {
        return 1;
    }
    // Lets the sequential posts reuse a connection, which keeps connection set-up out of most
    // round trips.
    loopback.setKeepAlive(true);
    // The scripted path starts with /api, which the path given to XHttp::post leaves out.
    loopback.script("/api/chat/message/send", qbtest::Reply::ok(answerData));
    const QString root = QString::fromStdString(loopback.rootUrl());
    // All three root addresses point at the loopback server, so no call made through this
    // environment leaves the machine.
    ServiceRegistry::instance().put(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));

    // BenchCharge is known only to this program, so it is registered and installed here before any
    // answer is read as one.
    auto registry = std::make_shared<SerializerRegistry>();
    registry->addRecord<BenchCharge>();
    SerializerUtil::install(std::make_shared<SerializerUtil>(registry, QList<std::type_index>{typeid(BenchCharge)}));

    {
        // A client of this run's own; closing its connections first lets the server stop without
        // waiting on them.
        ScopedService<XHttpClient> client(std::make_shared<XHttpClient>());
        ::benchmark::Initialize(&argc, argv);
        ::benchmark::RunSpecifiedBenchmarks();
        ::benchmark::Shutdown();
    }

    // Read before the server stops. BM_ClientOverheadPerPost adds nothing to these counts because
    // it sends no request, and the counts are printed without affecting the exit code.
    const auto recorded = loopback.requests();
    const auto verified = std::count_if(recorded.begin(), recorded.end(), [](const auto& r) { return r.signatureValid; });
    std::printf("server: %zu requests, %ld with a valid signature\n", recorded.size(), long(verified));
    loopback.stop();
    return 0;
}
