/*
 * Checks the event bus: queued delivery, filtering by event and payload, replay for late
 * listeners, cancellation, failing listeners and logging. Each bus test builds its own bus,
 * subscribes and fires, then lets the event loop run before it looks at what arrived. Listeners
 * write into local string lists, so the order of the texts shows the order of delivery. The last
 * test goes over the event names and holds the set of replayed events to one.
 */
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

// Firing only queues a message, so a test must call this before it checks for arrivals; a check
// made earlier sees empty lists.
void deliverPending() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Collects the payloads one listener received, as texts.
struct Received {
    QStringList items;
    template <XEvent E>
    std::function<void(const EventMessage<XEventPayloadType<E>>&)> collect() {
        // The closure keeps a bare pointer to this object, which must therefore stay where it is
        // until the last delivery.
        return [this](const EventMessage<XEventPayloadType<E>>& m) { items << valueText(m.data); };
    }
};

TEST(EventBus, DeliveryIsAsynchronousAndInFiringOrder) {
    EventBus bus;
    Received got;
    bus.onAny(nullptr, [&](const DynamicEventMessage& m) {
        got.items << enumName(m.event) + QStringLiteral(":") + variantText(m.data);
    });
    bus.fireMessage<XEvent::httpSuccess>(QStringLiteral("/a"));
    bus.fireMessage<XEvent::addCategory>(7);
    bus.fireMessage<XEvent::pushMessage>(QStringLiteral("b"));
    // Nothing may arrive during the fire calls themselves, even though the listener is already
    // subscribed.
    EXPECT_TRUE(got.items.isEmpty());
    deliverPending();
    EXPECT_EQ(got.items, QStringList({"httpSuccess:/a", "addCategory:7", "pushMessage:b"}));
}

TEST(EventBus, LateListenerGetsReplayedTokensInOrderButNoBroadcast) {
    EventBus bus;
    bus.fireMessage<XEvent::httpSuccess>(QStringLiteral("/before"));
    bus.fireMessage<XEvent::pushDeviceTokenReplay>(QStringLiteral("token-1"));
    bus.fireMessage<XEvent::pushDeviceTokenReplay>(QStringLiteral("token-2"));
    // Empties the queue while nobody listens, so the tokens seen below can only come from the
    // replay and not from a delivery still pending.
    deliverPending();

    QObject context;
    Received tokens, successes;
    bus.onMessage<XEvent::pushDeviceTokenReplay>(&context, tokens.collect<XEvent::pushDeviceTokenReplay>());
    bus.onMessage<XEvent::httpSuccess>(&context, successes.collect<XEvent::httpSuccess>());
    deliverPending();
    EXPECT_EQ(tokens.items, QStringList({"token-1", "token-2"}));
    EXPECT_TRUE(successes.items.isEmpty());

    bus.fireMessage<XEvent::httpSuccess>(QStringLiteral("/after"));
    bus.fireMessage<XEvent::pushDeviceTokenReplay>(QStringLiteral("token-3"));
    deliverPending();
    // The third token is appended once: a listener that has had its replay goes on with live
    // messages and does not get the old tokens again.
    EXPECT_EQ(tokens.items, QStringList({"token-1", "token-2", "token-3"}));
    EXPECT_EQ(successes.items, QStringList({"/after"}));
}

// A listener hears its own event only; with a payload to match, only the messages carrying it.
TEST(EventBus, OnMessageFiltersByEventAndPayload) {
    EventBus bus;
    Received all, matching, profiles;
    bus.onMessage<XEvent::httpSuccess>(nullptr, all.collect<XEvent::httpSuccess>());
    // The last argument is the payload to match. "/list" is dropped for its payload, and the
    // "/pay" sent as pushMessage for its event.
    bus.onMessage<XEvent::httpSuccess>(nullptr, matching.collect<XEvent::httpSuccess>(), QStringLiteral("/pay"));
    bus.onMessage<XEvent::userProfileChanged>(nullptr, profiles.collect<XEvent::userProfileChanged>(), 42);
    bus.fireMessage<XEvent::httpSuccess>(QStringLiteral("/list"));
    bus.fireMessage<XEvent::httpSuccess>(QStringLiteral("/pay"));
    bus.fireMessage<XEvent::pushMessage>(QStringLiteral("/pay"));
    bus.fireMessage<XEvent::userProfileChanged>(7);
    bus.fireMessage<XEvent::userProfileChanged>(42);
    deliverPending();
    EXPECT_EQ(all.items, QStringList({"/list", "/pay"}));
    EXPECT_EQ(matching.items, QStringList({"/pay"}));
    EXPECT_EQ(profiles.items, QStringList({"42"}));
}

TEST(EventBus, CancelledOrDestroyedListenersGetNothingMore) {
    EventBus bus;
    Received cancelled, destroyed, kept;
    auto subscription = bus.onMessage<XEvent::pushMessage>(nullptr, cancelled.collect<XEvent::pushMessage>());
    auto context = std::make_unique<QObject>();
    bus.onMessage<XEvent::pushMessage>(context.get(), destroyed.collect<XEvent::pushMessage>());
    bus.onMessage<XEvent::pushMessage>(nullptr, kept.collect<XEvent::pushMessage>());

    // Fired while all three listeners are subscribed. The cancellation and the destruction of the
    // context come before delivery, so whether a listener still counts is decided at delivery and
    // not at firing.
    bus.fireMessage<XEvent::pushMessage>(QStringLiteral("queued"));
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
    bus.onMessage<XEvent::pushMessage>(nullptr, [&](const EventMessage<QString>& m) {
        seen << m.data;
        if (m.data == QStringLiteral("first")) {
            // Firing inside a listener queues behind what already waits: "after-fire" is noted at
            // once, then "second" arrives, and "third" comes last.
            bus.fireMessage<XEvent::pushMessage>(QStringLiteral("third"));
            seen << QStringLiteral("after-fire");
        }
    });
    bus.fireMessage<XEvent::pushMessage>(QStringLiteral("first"));
    bus.fireMessage<XEvent::pushMessage>(QStringLiteral("second"));
    deliverPending();
    EXPECT_EQ(seen, QStringList({"first", "after-fire", "second", "third"}));
}

TEST(EventBus, AThrowingListenerReachesTheGuardedZoneAndOthersStillGetTheMessage) {
    EventBus bus;
    QString reported;
    // The handler writes to a captured reference, so the string is declared first and outlives the
    // registration.
    ScopedService<GuardedZone::Handler> zone(std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [&](std::exception_ptr e, const QString&) { reported = GuardedZone::describe(e); }}));
    Received kept;
    // Subscribed ahead of the recording listener, so the message has to get past the exception to
    // reach the second one.
    bus.onMessage<XEvent::pushMessage>(nullptr, [](const EventMessage<QString>&) {
        throw std::runtime_error("listener failed");
    });
    bus.onMessage<XEvent::pushMessage>(nullptr, kept.collect<XEvent::pushMessage>());
    bus.fireMessage<XEvent::pushMessage>(QStringLiteral("x"));
    deliverPending();
    EXPECT_EQ(reported, QStringLiteral("listener failed"));
    EXPECT_EQ(kept.items, QStringList({"x"}));
}

// The bus itself shows nothing: start-up subscribes the test-message toast (see the start tests).
TEST(EventBus, FiringIsLoggedAndTheBusShowsNoToastOfItsOwn) {
    ScopedRecordingToast toasts;
    LogScope log;
    EventBus bus;
    bus.fireMessage<XEvent::testMessage>(QStringLiteral("hello"));
    deliverPending();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(Log::lastLogs().contains(QStringLiteral("EventBus.fire(replay=false): XEvent.testMessage, hello")));
}

TEST(EventBus, ThePushTokenIsLoggedShortenedButDeliveredWhole) {
    LogScope log;
    EventBus bus;
    Received received;
    // Fired before the listener exists, so the whole token has to come out of the replay store.
    bus.fireMessage<XEvent::pushDeviceTokenReplay>(QStringLiteral("abcdef0123456789"));
    QObject context;
    bus.onMessage<XEvent::pushDeviceTokenReplay>(&context, received.collect<XEvent::pushDeviceTokenReplay>());
    deliverPending();
    EXPECT_EQ(received.items, QStringList{QStringLiteral("abcdef0123456789")});
    EXPECT_TRUE(Log::lastLogs().contains(QStringLiteral("XEvent.pushDeviceTokenReplay, abcdef...")));
    // The log keeps the first six characters and three dots; this makes sure that the rest is not
    // written by any other line either.
    EXPECT_FALSE(Log::lastLogs().contains(QStringLiteral("0123456789")));
}

TEST(EventBus, RouteGateCarriesTheWeixinSource) {
    EventBus bus;
    QVariantMap gate;
    bus.onMessage<XEvent::routeGate>(nullptr, [&](const EventMessage<QVariantMap>& m) { gate = m.data; });
    bus.fireRouteGate(QStringLiteral("page=ledger"));
    deliverPending();
    // The enum travels inside a QVariant and is read back with its own type, not as a number or
    // text.
    EXPECT_EQ(gate.value(QStringLiteral("source")).value<RouteGateSource>(), RouteGateSource::weixin);
    EXPECT_EQ(gate.value(QStringLiteral("url")).toString(), QStringLiteral("page=ledger"));
    // For the mode only the presence of the key is required. The title check passes both for a
    // missing key and for an empty value, since QVariantMap::value gives an invalid variant in
    // either case.
    EXPECT_TRUE(gate.contains(QStringLiteral("mode")));
    EXPECT_FALSE(gate.value(QStringLiteral("title")).isValid());
}

TEST(XEvent, OnlyThePushTokenIsAReplayEvent) {
    int replays = 0;
    for (XEvent e : EnumNames<XEvent>::values()) {
        replays += XEventExtension::isReplayEvent(e) ? 1 : 0;
    }
    // A new event changes this count, which prompts the decision whether it is to be replayed.
    EXPECT_EQ(EnumNames<XEvent>::values().size(), 16u);
    EXPECT_EQ(replays, 1);
    EXPECT_TRUE(XEventExtension::isReplayEvent(XEvent::pushDeviceTokenReplay));
}

}  // namespace
