#pragma once

// The signed HTTP client against the in-process test server: a fresh client, the seams it reports
// through (toasts, the loading overlay, connectivity, the log, the event bus), and an event loop to
// drive its calls.

#include "common/utils/event/event_bus.h"
#include "common/utils/http/x_http.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/common/utils/http/http_test_support.h"
#include "tests/server/test_server.h"
#include "tests/support/env_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using Json = nlohmann::ordered_json;
using qbtest::RecordedRequest;
using qbtest::Reply;
using qbtest::TestServer;

inline bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

inline void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

// The calls of the running test that were started without waiting (`Started`), each as "has it
// ended"; the fixture ends them at the test's end.
inline std::vector<std::function<bool()>>& startedCalls() {
    static std::vector<std::function<bool()>> calls;
    return calls;
}

// A task started now and driven by the test's event loop (for tests that move a fake clock). Its end
// goes into a run it shares with the driving task, so a call that ends after the test stopped early
// never writes into a test that is gone.
template <typename T>
class Started {
public:
    explicit Started(QCoro::Task<T> task) : _run(testing_support::startRun(std::move(task))) {
        startedCalls().push_back([run = _run] { return run->done; });
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool done() const { return _run->done; }
    T take(int timeoutMs = 5000) {
        spinUntil([this] { return _run->done; }, timeoutMs);
        if (_run->error) {
            std::rethrow_exception(_run->error);
        }
        if (!_run->done) {
            throw std::runtime_error("task did not complete in time");
        }
        return std::move(*_run->result);
    }

private:
    std::shared_ptr<testing_support::TaskRun<T>> _run;
};

class XHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        installProbeSerializers();
        ASSERT_TRUE(server.start());
        const QString root = QString::fromStdString(server.rootUrl());
        env.emplace(QStringLiteral("test"), root);
        _localeConfig = LocaleUtil::localeConfig();
        LocaleUtil::storeLocaleConfig(QStringLiteral("en"));
        LocaleMessages::setup(QStringLiteral("en"));
        toasts = RecordingToast::install();
        client.emplace(std::make_shared<XHttpClient>());
        overlayScope.emplace(overlay);
        connectivityScope.emplace(connectivity);
        eventBus().onMessage<XEvent::httpSuccess>(
            &eventContext, [this](const EventMessage<QString>& m) { successPaths << m.data; });
        loggerScope.emplace(&logger);
    }

    void TearDown() override {
        endStartedCalls();
        loggerScope.reset();
        // The client's connections go first, so the server never waits on one.
        client.reset();
        server.stop();
        connectivityScope.reset();
        overlayScope.reset();
        ServiceRegistry::instance().remove<ToastPresenter>(true);
        env.reset();
        LocaleUtil::storeLocaleConfig(_localeConfig);
    }

    // A test that stopped early (a failed assertion) leaves its calls running: their replies are
    // aborted, and the calls end here, while the client, the server and the seams they report through
    // are still the test's, so nothing of them runs into the next test. A call waiting for a retry on
    // a fake clock that has gone stays suspended until the program ends, into its own run.
    void endStartedCalls() {
        if (client) {
            client->get()->abortAll();
        }
        auto allEnded = [] {
            return std::all_of(startedCalls().begin(), startedCalls().end(), [](const auto& ended) { return ended(); });
        };
        spinUntil(allEnded, 2000);
        startedCalls().clear();
    }

    // Lets the event bus deliver what the call fired.
    void flushEvents() { spinFor(20); }

    RecordedRequest onlyRequest() const {
        const auto all = server.requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? RecordedRequest() : all.front();
    }

    // A port on which nothing listens, and nothing can while the test runs.
    int closedPort() const { return _closedPort.port(); }

    TestServer server;
    std::shared_ptr<RecordingToast> toasts;
    std::optional<ScopedService<XHttpClient>> client;
    std::shared_ptr<CountingOverlay> overlay = std::make_shared<CountingOverlay>();
    std::optional<ScopedService<LoadingIndicator>> overlayScope;
    std::shared_ptr<FakeConnectivity> connectivity =
        std::make_shared<FakeConnectivity>(QList<ConnectivityKind>{ConnectivityKind::ethernet});
    std::optional<ScopedService<NetworkConnectivity>> connectivityScope;
    QObject eventContext;
    QStringList successPaths;
    RecordingLogger logger;
    std::optional<ScopedService<AbstractLogger>> loggerScope;
    std::optional<EnvScope> env;

private:
    QString _localeConfig;
    ClosedPort _closedPort;
};
