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

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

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

// A task started now and driven by the test's event loop (for tests that move a fake clock).
template <typename T>
class Started {
public:
    explicit Started(QCoro::Task<T> task) { testing_support::driveTask<T>(std::move(task), &_result, &_done, &_error); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool done() const { return _done; }
    T take(int timeoutMs = 5000) {
        spinUntil([this] { return _done; }, timeoutMs);
        if (_error) {
            std::rethrow_exception(_error);
        }
        if (!_done) {
            throw std::runtime_error("task did not complete in time");
        }
        return std::move(*_result);
    }

private:
    std::optional<T> _result;
    bool _done = false;
    std::exception_ptr _error;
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

    // Lets the event bus deliver what the call fired.
    void flushEvents() { spinFor(20); }

    RecordedRequest onlyRequest() const {
        const auto all = server.requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? RecordedRequest() : all.front();
    }

    // A port on which nothing listens.
    static int closedPort() {
        TestServer probe;
        probe.start();
        const int port = probe.port();
        probe.stop();
        return port;
    }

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
};
