/*
 * Runs the push code against a scripted bridge, a permission fake and a hand-moved clock, then
 * compares bridge calls, events and log text. A test queues the bridge's answers, picks an
 * operating system, and hands a coroutine to start(), which runs it until its first wait;
 * clock.advance() carries it on from there. Tokens and messages come back through the event bus
 * into the fixture's lists. PushUtil and the bus keep state between tests, which is why SetUp
 * resets the one and drains the other.
 */
#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/push/push_util.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/env_scope.h"
#include "build_settings.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_toast.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

namespace {

// A push service that answers from queues and records every call.
class FakePushBridge : public PushBridge {
public:
    std::deque<std::optional<QString>> params;     // answers of push_params, then null
    std::deque<std::optional<QString>> deviceIds;  // answers of the registered device id, then null
    QStringList calls;
    std::function<void(const QString&)> onToken;
    std::function<void(const QString&)> onMessage;
    int installs = 0;

    QCoro::Task<QVariant> agree() override {
        calls << "agree";
        co_return QVariant(QStringLiteral("ok"));
    }
    QCoro::Task<std::optional<QString>> pushParams() override {
        calls << "push_params";
        co_return next(params);
    }
    QCoro::Task<void> setPushEnabled(bool enabled) override {
        calls << QStringLiteral("setPushEnabled(%1)").arg(enabled ? "true" : "false");
        co_return;
    }
    QCoro::Task<void> registerApp(QString appKey, QString channel) override {
        calls << "register(" + appKey + "," + channel + ")";
        co_return;
    }
    QCoro::Task<std::optional<QString>> registeredDeviceId() override {
        calls << "deviceId";
        co_return next(deviceIds);
    }
    // Keeps both callbacks so a test can play the service and deliver a token or message itself.
    void installCallbacks(std::function<void(const QString&)> token, std::function<void(const QString&)> message) override {
        ++installs;
        onToken = std::move(token);
        onMessage = std::move(message);
    }

private:
    // Takes the queue by reference and removes what it returns: a queue of null and x yields null,
    // then x, then null for good. A queued null and an exhausted queue look alike to the caller.
    static std::optional<QString> next(std::deque<std::optional<QString>>& queue) {
        if (queue.empty()) {
            return std::nullopt;
        }
        auto v = queue.front();
        queue.pop_front();
        return v;
    }
};

// The log lines of the push code that show `text` (the event bus's own trace of fired messages is
// not the push code's to shorten).
QStringList pushLogLinesWith(const QString& text) {
    QStringList found;
    for (const QString& line : Log::lastLogs().split("\r\n")) {
        if (line.contains(text) && !line.contains("EventBus.fire")) {
            found << line;
        }
    }
    return found;
}

class PushUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        PushUtil::reset();
        // Replayed tokens of earlier tests arrive first; only the ones of this test count.
        eventBus().onMessage<XEvent::pushDeviceTokenReplay>(
            &context, [this](const EventMessage<QString>& m) { tokens << m.data; });
        eventBus().onMessage<XEvent::pushMessage>(
            &context, [this](const EventMessage<QString>& m) { messages << m.data; });
        // Must run before the clear below: the other way round, replayed tokens would land in the
        // list after it was emptied.
        QCoreApplication::processEvents();
        tokens.clear();
    }
    void TearDown() override { PushUtil::reset(); }

    // Starts a task and lets the fake clock run; the task object stays alive with the test.
    template <typename T>
    void start(QCoro::Task<T> task) {
        // The lambda captures nothing and gets the task and the flag as parameters, which move
        // into the coroutine's frame. Captures would belong to the temporary lambda and be gone
        // when the coroutine resumes after a wait.
        running.push_back([](QCoro::Task<T> t, bool* done) -> QCoro::Task<void> {
            co_await std::move(t);
            *done = true;
        }(std::move(task), &done));
        // Delivers the events the task has fired so far, so tests can check tokens straight after
        // start().
        QCoreApplication::processEvents();
    }

    FakeClock clock;
    std::shared_ptr<FakePushBridge> bridge = std::make_shared<FakePushBridge>();
    ScopedService<PushBridge> bridgeScope{bridge};
    std::shared_ptr<FakePermissionBackend> permissions = std::make_shared<FakePermissionBackend>();
    ScopedService<PermissionBackend> permissionScope{permissions};
    ScopedRecordingToast toasts;
    LogScope log;
    QObject context;
    QStringList tokens;
    QStringList messages;
    std::vector<QCoro::Task<void>> running;
    // One flag for all started tasks; reset it before a second start(), or an earlier true hides a
    // task that did not end.
    bool done = false;
};

TEST_F(PushUtilTest, InertOnTheDesktop) {
    OsScope os("windows");
    start(PushUtil::enablePush());
    EXPECT_TRUE(done);
    done = false;
    start(PushUtil::enablePush(false));
    EXPECT_TRUE(done);
    std::optional<QString> params = QStringLiteral("unset");
    // No event loop runs before the check, so getPushParams() has to finish without waiting on the
    // desktop.
    [](std::optional<QString>* out) -> QCoro::Task<void> { *out = co_await PushUtil::getPushParams(); }(&params);
    EXPECT_EQ(params, std::nullopt);
    EXPECT_TRUE(bridge->calls.isEmpty());
    EXPECT_TRUE(permissions->requested.empty());
    EXPECT_TRUE(tokens.isEmpty());
    EXPECT_TRUE(Log::lastLogs().contains("PushUtil.enablePush = true"));
}

TEST_F(PushUtilTest, RefusedPermissionAnnouncesNotPermitOnce) {
    OsScope os("android");
    permissions->answers[PermissionKind::notification] = PermissionStatus::denied;
    start(PushUtil::enablePush());
    // Finished although the clock has not moved: a refusal is not retried.
    EXPECT_TRUE(done);
    EXPECT_EQ(tokens, QStringList{"not_permit"});
    EXPECT_EQ(bridge->calls, QStringList{"push_params"});  // no agree, no registration
    EXPECT_EQ(bridge->installs, 0);
    EXPECT_TRUE(permissions->dialogs.isEmpty());
}

TEST_F(PushUtilTest, ThreeAttemptsWithGrowingWaitsThenGivesUp) {
    OsScope os("ios");
    // The outer optional tells whether the task has finished, the inner one whether it found a
    // token.
    std::optional<std::optional<QString>> result;
    start([](std::optional<std::optional<QString>>* out) -> QCoro::Task<void> {
        *out = co_await PushUtil::getDeviceToken();
    }(&result));
    const QString attempt = "push_params,register(" + PushUtil::iosAppKey() + ",),deviceId";
    EXPECT_EQ(bridge->calls.join(","), attempt);
    clock.advance(999);
    // Three calls make one attempt; 1 ms before the first wait ends there is still only one.
    EXPECT_EQ(bridge->calls.size(), 3);
    clock.advance(1);  // 1 s after the first attempt
    EXPECT_EQ(bridge->calls.size(), 6);
    clock.advance(2000);  // 2 s after the second
    EXPECT_EQ(bridge->calls.size(), 9);
    clock.advance(2999);
    EXPECT_FALSE(result.has_value());  // the wait after the third attempt is still running
    clock.advance(1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    // 1000 + 2000 + 3000 ms: a wait also follows the last attempt, so giving up takes 6 s.
    EXPECT_EQ(clock.elapsedMs(), 6000);
    EXPECT_EQ(bridge->calls.size(), 9);
    EXPECT_EQ(bridge->installs, 1);  // callbacks once per run
    EXPECT_TRUE(tokens.isEmpty());
}

TEST_F(PushUtilTest, TokenFromTheServiceOnTheSecondAttempt) {
    OsScope os("android");
    bridge->params = {std::nullopt, QStringLiteral(R"({"deviceToken":""})")};
    // The first attempt gets null from both queues; the second finds its token here, not in the
    // parameters.
    bridge->deviceIds = {std::nullopt, QStringLiteral("AbCdEf0123456789")};
    std::optional<std::optional<QString>> result;
    start([](std::optional<std::optional<QString>>* out) -> QCoro::Task<void> {
        *out = co_await PushUtil::getDeviceToken();
    }(&result));
    clock.advance(1000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "AbCdEf0123456789");
    EXPECT_EQ(clock.elapsedMs(), 1000);
    EXPECT_EQ(tokens, QStringList{"AbCdEf0123456789"});
    // The token is logged shortened only.
    EXPECT_TRUE(Log::lastLogs().contains("PushUtil: deviceToken = AbCdEf…"));
    EXPECT_EQ(pushLogLinesWith("AbCdEf0123456789"), QStringList());
}

TEST_F(PushUtilTest, StoredTokenUnlessForced) {
    OsScope os("android");
    bridge->params = {QStringLiteral(R"({"deviceToken":"tok-first-123456","alias":"x"})")};
    std::optional<std::optional<QString>> result;
    auto get = [&result](bool forced) {
        return [](std::optional<std::optional<QString>>* out, bool f) -> QCoro::Task<void> {
            *out = co_await PushUtil::getDeviceToken(f);
        }(&result, forced);
    };
    start(get(false));
    EXPECT_EQ(*result, "tok-first-123456");
    EXPECT_EQ(pushLogLinesWith("tok-first-123456"), QStringList());  // not even in the parameters line
    // Only the token value is cut, to six characters and an ellipsis; the other field stays
    // readable.
    EXPECT_TRUE(Log::lastLogs().contains(R"(pushParams: {"deviceToken":"tok-fi…","alias":"x"})"));

    bridge->calls.clear();
    // Emptied so that the same token below can only come from the second call.
    result.reset();
    start(get(false));
    EXPECT_EQ(*result, "tok-first-123456");
    EXPECT_TRUE(bridge->calls.isEmpty());

    bridge->params = {QStringLiteral(R"({"deviceToken":"tok-second-99"})")};
    start(get(true));
    EXPECT_EQ(*result, "tok-second-99");
    // Three calls but two events: answering from the stored token announces nothing.
    EXPECT_EQ(tokens, (QStringList{"tok-first-123456", "tok-second-99"}));
}

TEST_F(PushUtilTest, EnableAndDisable) {
    OsScope os("android");
    // The first answer cannot be parsed and counts as no token, so the run goes on: agree, then a
    // second read that delivers the token.
    bridge->params = {QStringLiteral("not json"), QStringLiteral(R"({"deviceToken":"tok-enabled-1"})")};
    start(PushUtil::enablePush());
    EXPECT_TRUE(done);
    EXPECT_EQ(bridge->calls.join(","), "push_params,agree,push_params");
    EXPECT_EQ(tokens, QStringList{"tok-enabled-1"});
    // Text that is not JSON cannot be shortened field by field, so only its length is logged: "not
    // json" has 8 characters.
    EXPECT_TRUE(Log::lastLogs().contains("pushParams: (8 characters)"));

    done = false;
    bridge->calls.clear();
    start(PushUtil::enablePush(false));
    EXPECT_TRUE(done);
    EXPECT_EQ(bridge->calls, QStringList{"setPushEnabled(false)"});
    // Switching off is announced through the same event as a token, with a fixed word.
    EXPECT_EQ(tokens.last(), "disabled");
}

TEST_F(PushUtilTest, EachMessageGivesOneEventAndNoToast) {
    OsScope os("android");
    start(PushUtil::agree());
    // Calling an empty std::function throws, so stop here if agree() installed no callback.
    ASSERT_TRUE(bridge->onMessage);
    bridge->onMessage("记账提醒");
    bridge->onMessage("second");
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, (QStringList{"记账提醒", "second"}));
    EXPECT_TRUE(toasts->shown.empty());
    // A token pushed by the service is announced like one that was asked for.
    bridge->onToken("pushed-token-xyz");
    QCoreApplication::processEvents();
    EXPECT_EQ(tokens, QStringList{"pushed-token-xyz"});
}

}  // namespace

// Without a configured key, an iOS registration names the push application of the build's kind:
// development builds have their own.
TEST_F(PushUtilTest, IosRegistersWithTheKeyOfTheRunEnvironment) {
    // A configured key would be registered instead of the ones listed, so the table holds only
    // without it.
    if (!QStringLiteral(QB_PUSH_APP_KEY_IOS).isEmpty()) {
        GTEST_SKIP() << "this build configures its own iOS push key";
    }
    OsScope os("ios");
    // Test and product share one key; only develop differs.
    const std::vector<std::pair<QString, QString>> cases = {{"develop", "3e8d02bf71c9a4e560f2d8c7"},
                                                             {"test", "a1c9e04d7b3f28e6c05d91ab"},
                                                             {"product", "a1c9e04d7b3f28e6c05d91ab"}};
    for (const auto& [kind, key] : cases) {
        SCOPED_TRACE(kind.toStdString());
        // Sets the run environment for this row; the key must follow it at each register_() call,
        // not be fixed on first use.
        EnvScope env(kind, QStringLiteral("https://example.org"));
        bridge->calls.clear();
        done = false;
        start(PushUtil::register_());
        EXPECT_TRUE(done);
        EXPECT_TRUE(bridge->calls.contains("register(" + key + ",)")) << bridge->calls.join(' ').toStdString();
    }
}
