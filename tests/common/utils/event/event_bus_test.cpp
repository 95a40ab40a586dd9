#include "common/utils/event/event_bus.h"
#include "common/utils/event/route_gate_source.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void deliverPending() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Collects the payloads one listener received, as texts.
struct Received {
    QStringList items;
    template <typename T>
    std::function<void(const EventMessage<T>&)> collect() {
        return [this](const EventMessage<T>& m) { items << valueText(m.data); };
    }
};

TEST(EventBus, DeliveryIsAsynchronousAndInFiringOrder) {
    EventBus bus;
    Received got;
    bus.on<DynamicEventMessage>(nullptr, [&](const DynamicEventMessage& m) {
        got.items << enumName(m.event) + QStringLiteral(":") + variantText(m.data);
    });
    bus.fireMessage(XEvent::httpSuccess, QStringLiteral("/a"));
    bus.fireMessage(XEvent::addCategory, 7);
    bus.fireMessage(XEvent::pushMessage, QStringLiteral("b"));
    EXPECT_TRUE(got.items.isEmpty());
    deliverPending();
    EXPECT_EQ(got.items, QStringList({"httpSuccess:/a", "addCategory:7", "pushMessage:b"}));
}

TEST(EventBus, LateListenerGetsReplayedTokensInOrderButNoBroadcast) {
    EventBus bus;
    bus.fireMessage(XEvent::httpSuccess, QStringLiteral("/before"));
    bus.fireMessage(XEvent::pushDeviceTokenReplay, QStringLiteral("token-1"));
    bus.fireMessage(XEvent::pushDeviceTokenReplay, QStringLiteral("token-2"));
    deliverPending();

    QObject context;
    Received tokens, successes;
    bus.onMessage<QString>(XEvent::pushDeviceTokenReplay, &context, tokens.collect<QString>());
    bus.onMessage<QString>(XEvent::httpSuccess, &context, successes.collect<QString>());
    deliverPending();
    EXPECT_EQ(tokens.items, QStringList({"token-1", "token-2"}));
    EXPECT_TRUE(successes.items.isEmpty());

    bus.fireMessage(XEvent::httpSuccess, QStringLiteral("/after"));
    bus.fireMessage(XEvent::pushDeviceTokenReplay, QStringLiteral("token-3"));
    deliverPending();
    EXPECT_EQ(tokens.items, QStringList({"token-1", "token-2", "token-3"}));
    EXPECT_EQ(successes.items, QStringList({"/after"}));
}

TEST(EventBus, PayloadOfAnotherTypeIsNotDelivered) {
    EventBus bus;
    Received texts, ints;
    QVariantList dynamic;
    bus.onMessage<QString>(XEvent::userProfileChanged, nullptr, texts.collect<QString>());
    bus.onMessage<int>(XEvent::userProfileChanged, nullptr, ints.collect<int>());
    bus.onMessage<QVariant>(XEvent::userProfileChanged, nullptr,
                            [&](const DynamicEventMessage& m) { dynamic << m.data; });
    bus.fireMessage(XEvent::userProfileChanged, 42);
    deliverPending();
    EXPECT_TRUE(texts.items.isEmpty());
    EXPECT_EQ(ints.items, QStringList({"42"}));
    EXPECT_EQ(dynamic, (QVariantList{42}));
}

TEST(EventBus, OnMessageFiltersByEventAndPayload) {
    EventBus bus;
    Received codes;
    bus.onMessage<QString>(XEvent::httpErrorCode, nullptr, codes.collect<QString>(), QStringLiteral("10005"));
    bus.fireMessage(XEvent::httpErrorCode, QStringLiteral("500"));
    bus.fireMessage(XEvent::httpErrorCode, QStringLiteral("10005"));
    bus.fireMessage(XEvent::httpSuccess, QStringLiteral("10005"));
    deliverPending();
    EXPECT_EQ(codes.items, QStringList({"10005"}));
}

TEST(EventBus, CancelledOrDestroyedListenersGetNothingMore) {
    EventBus bus;
    Received cancelled, destroyed, kept;
    auto subscription = bus.onMessage<QString>(XEvent::pushMessage, nullptr, cancelled.collect<QString>());
    auto context = std::make_unique<QObject>();
    bus.onMessage<QString>(XEvent::pushMessage, context.get(), destroyed.collect<QString>());
    bus.onMessage<QString>(XEvent::pushMessage, nullptr, kept.collect<QString>());

    bus.fireMessage(XEvent::pushMessage, QStringLiteral("queued"));
    EXPECT_TRUE(subscription.isActive());
    subscription.cancel();
    context.reset();
    EXPECT_FALSE(subscription.isActive());
    deliverPending();
    EXPECT_TRUE(cancelled.items.isEmpty());
    EXPECT_TRUE(destroyed.items.isEmpty());
    EXPECT_EQ(kept.items, QStringList({"queued"}));
}

TEST(EventBus, FiringFromAListenerKeepsTheOrder) {
    EventBus bus;
    QStringList seen;
    bus.onMessage<QString>(XEvent::messageAdd, nullptr, [&](const EventMessage<QString>& m) {
        seen << m.data;
        if (m.data == QStringLiteral("first")) {
            bus.fireMessage(XEvent::messageAdd, QStringLiteral("third"));
            seen << QStringLiteral("after-fire");
        }
    });
    bus.fireMessage(XEvent::messageAdd, QStringLiteral("first"));
    bus.fireMessage(XEvent::messageAdd, QStringLiteral("second"));
    deliverPending();
    EXPECT_EQ(seen, QStringList({"first", "after-fire", "second", "third"}));
}

TEST(EventBus, AThrowingListenerReachesTheGuardedZoneAndOthersStillGetTheMessage) {
    EventBus bus;
    QString reported;
    ScopedService<GuardedZone::Handler> zone(std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [&](std::exception_ptr e, const QString&) { reported = GuardedZone::describe(e); }}));
    Received kept;
    bus.onMessage<QString>(XEvent::pushMessage, nullptr, [](const EventMessage<QString>&) {
        throw std::runtime_error("listener failed");
    });
    bus.onMessage<QString>(XEvent::pushMessage, nullptr, kept.collect<QString>());
    bus.fireMessage(XEvent::pushMessage, QStringLiteral("x"));
    deliverPending();
    EXPECT_EQ(reported, QStringLiteral("listener failed"));
    EXPECT_EQ(kept.items, QStringList({"x"}));
}

// The bus itself shows nothing: start-up subscribes the test-message toast (see the start tests).
TEST(EventBus, FiringIsLoggedAndTheBusShowsNoToastOfItsOwn) {
    ScopedRecordingToast toasts;
    LogScope log;
    EventBus bus;
    bus.fireMessage(XEvent::testMessage, QStringLiteral("hello"));
    deliverPending();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(Log::lastLogs().contains(QStringLiteral("EventBus.fire(replay=false): XEvent.testMessage, hello")));
}

TEST(EventBus, ThePushTokenIsLoggedShortenedButDeliveredWhole) {
    LogScope log;
    EventBus bus;
    Received received;
    bus.fireMessage(XEvent::pushDeviceTokenReplay, QStringLiteral("abcdef0123456789"));
    QObject context;
    bus.onMessage<QString>(XEvent::pushDeviceTokenReplay, &context, received.collect<QString>());
    deliverPending();
    EXPECT_EQ(received.items, QStringList{QStringLiteral("abcdef0123456789")});
    EXPECT_TRUE(Log::lastLogs().contains(QStringLiteral("XEvent.pushDeviceTokenReplay, abcdef...")));
    EXPECT_FALSE(Log::lastLogs().contains(QStringLiteral("0123456789")));
}

TEST(EventBus, RouteGateCarriesTheWeixinSource) {
    EventBus bus;
    QVariantMap gate;
    bus.onMessage<QVariantMap>(XEvent::routeGate, nullptr, [&](const EventMessage<QVariantMap>& m) { gate = m.data; });
    bus.fireRouteGate(QStringLiteral("page=ledger"));
    deliverPending();
    EXPECT_EQ(gate.value(QStringLiteral("source")).value<RouteGateSource>(), RouteGateSource::weixin);
    EXPECT_EQ(gate.value(QStringLiteral("url")).toString(), QStringLiteral("page=ledger"));
    EXPECT_TRUE(gate.contains(QStringLiteral("mode")));
    EXPECT_FALSE(gate.value(QStringLiteral("title")).isValid());
}

TEST(XEvent, OnlyThePushTokenIsAReplayEvent) {
    int replays = 0;
    for (XEvent e : EnumNames<XEvent>::values()) {
        replays += XEventExtension::isReplayEvent(e) ? 1 : 0;
    }
    EXPECT_EQ(EnumNames<XEvent>::values().size(), 16u);
    EXPECT_EQ(replays, 1);
    EXPECT_TRUE(XEventExtension::isReplayEvent(XEvent::pushDeviceTokenReplay));
}

}  // namespace
