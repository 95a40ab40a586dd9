/*
 * Exercises the runtime helpers that shared and asynchronous code leans on: the service registry
 * with its scoped overrides, reactive values, guarded coroutines, owner lifetimes, waits that end
 * on a signal or at quit, Expected results and the loading overlay. Coroutines are mostly launched
 * with startGuarded, run up to their first wait, and go on when the test advances a FakeClock or
 * pumps the event loop. What escapes them is collected by a ZoneErrors declared before the work
 * starts. Scoped services change the process-wide registry, so their scopes must close before
 * another test relies on it.
 */
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/pending_wait.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/runtime/signal_latch.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

struct ApiA {
    int value = 1;
};
struct ControllerB {
    // The pointer is borrowed. In the tests the registry holds the ApiA, so a controller may use
    // it only while that entry stays registered.
    explicit ControllerB(ApiA* a) : api(a) {}
    ApiA* api;
};

TEST(ServiceRegistry, LaterServicesFindEarlierOnesAndPermanentEntriesStay) {
    ServiceRegistry registry;
    // The flag marks the entry as permanent: a plain remove answers false and leaves it, and
    // reset(false) passes over it.
    registry.put(std::make_shared<ApiA>(), true);
    // The lookup runs while the controller is being built, so ApiA has to be put first; the other
    // way round the controller would store a null pointer.
    registry.put(std::make_shared<ControllerB>(registry.find<ApiA>()));
    ASSERT_NE(registry.find<ControllerB>(), nullptr);
    EXPECT_EQ(registry.find<ControllerB>()->api, registry.find<ApiA>());

    EXPECT_FALSE(registry.remove<ApiA>());
    EXPECT_TRUE(registry.remove<ControllerB>());
    EXPECT_EQ(registry.find<ControllerB>(), nullptr);
    registry.reset(false);
    EXPECT_TRUE(registry.isRegistered<ApiA>());
    EXPECT_TRUE(registry.remove<ApiA>(true));
    EXPECT_FALSE(registry.isRegistered<ApiA>());
}

// A service that looks itself up when it goes, as a controller that leaves the registry does.
struct LeavingService {
    // The result goes out through a shared flag because the service itself is gone by the time the
    // test looks. Declaring this destructor also suppresses the implicit move, so a LeavingService
    // passed on by value is copied and both objects write the flag.
    ~LeavingService() { *foundWhileLeaving = registry->find<LeavingService>() != nullptr; }
    ServiceRegistry* registry = nullptr;
    std::shared_ptr<bool> foundWhileLeaving;
};

TEST(ServiceRegistry, ServicesStillRegisteredAtTheEndMayLookAtIt) {
    auto found = std::make_shared<bool>(true);
    {
        ServiceRegistry registry;
        registry.put(std::make_shared<ApiA>(), true);
        // The temporary dies at the end of this statement, when its copy is already registered,
        // and so writes true. The false expected below can therefore come only from the registered
        // copy, destroyed along with the registry.
        registry.put(std::make_shared<LeavingService>(LeavingService{&registry, found}), true);
        registry.put(std::make_shared<ControllerB>(nullptr), true);
    }
    EXPECT_FALSE(*found);
}

TEST(Rx, NotifiesOnlyOnRealChangesAndStopsWithTheView) {
    Rx<int> a(1);
    Rx<QString> b;
    int calls = 0;
    {
        QObject view;
        // The view bounds the subscription: once it is destroyed at the closing brace, changes to
        // a and b no longer reach the lambda.
        observeReactive(&view, {&a, &b}, [&] { ++calls; });
        // Setting the value it already holds is no change, so nobody is notified.
        a.set(1);
        EXPECT_EQ(calls, 0);
        a = 2;
        b = QStringLiteral("x");
        // One call for each change, 2 for a and "x" for b; they are not merged into one.
        EXPECT_EQ(calls, 2);
        // A refresh notifies although the value stays 2, which takes the count from 2 to 3.
        a.refresh();
        EXPECT_EQ(calls, 3);
    }
    a = 5;
    EXPECT_EQ(calls, 3);
}

TEST(Rx, TrackerRecordsEachValueReadOnce) {
    Rx<int> a(1), b(2), c(3);
    // Reads are recorded from here on, while the tracker lives. The sum 1 + 1 + 2 reads a twice
    // and b once, which leaves two entries in the order of first reading; c is not read and does
    // not appear.
    ReactiveTracker tracker;
    EXPECT_EQ(a.value() + a.value() + b.value(), 4);
    ASSERT_EQ(tracker.read().size(), 2u);
    EXPECT_EQ(tracker.read()[0].data(), &a);
    EXPECT_EQ(tracker.read()[1].data(), &b);
}

QCoro::Task<int> failingAfterDelay(int ms) {
    // The wait comes before the throw, so the error appears when no caller is on the stack any
    // more and has to travel through the task.
    co_await Clock::delay(ms);
    throw std::runtime_error("boom");
}

QCoro::Task<int> valueAfterDelay(int ms, int value) {
    co_await Clock::delay(ms);
    co_return value;
}

// Hears what reaches the guarded zone for one test.
struct ZoneErrors {
    QStringList seen;
    QStringList where;
    // The handler captures this, so the object must stay where it was built. As the last member it
    // is unregistered first, before the lists it writes to are destroyed.
    ScopedService<GuardedZone::Handler> handler{std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [this](std::exception_ptr e, const QString& w) {
            seen << GuardedZone::describe(e);
            where << w;
        }})};
};

TEST(GuardedTask, UncaughtErrorReachesTheZoneHandler) {
    FakeClock clock;
    ZoneErrors errors;
    startGuarded(failingAfterDelay(1000), QStringLiteral("test"));
    // One millisecond short of the 1000 ms delay: the coroutine is still suspended and has thrown
    // nothing.
    clock.advance(999);
    EXPECT_TRUE(errors.seen.isEmpty());
    clock.advance(1);
    EXPECT_EQ(errors.seen, QStringList{QStringLiteral("boom")});
    EXPECT_EQ(errors.where, QStringList{QStringLiteral("test")});
}

// An owner of asynchronous work. Its coroutines count each resumption after a wait in `resumes`,
// which outlives the owner, and then touch the owner.
class Owner {
public:
    explicit Owner(int* resumes) : _resumes(resumes) {}

    QCoro::Task<void> reload(int ms) {
        // Copied into the coroutine frame before the wait, because reading the member afterwards
        // would touch an owner that may be gone.
        int* resumes = _resumes;
        // If the owner's lifetime has ended by the time the delay is over, the guard throws
        // LifetimeEnded here instead of returning, so the lines below do not run.
        co_await _life.guard(Clock::delay(ms));
        ++*resumes;
        ++resumed;
    }
    QCoro::Task<int> fetch(int ms, int value) {
        int* resumes = _resumes;
        const int got = co_await _life.guard(valueAfterDelay(ms, value));
        ++*resumes;
        ++resumed;
        co_return got;
    }
    std::function<void(int)> callback() {
        // The lambda captures a bare this; what makes it callable after the owner's death is the
        // wrapper from bind, which checks the lifetime before it calls the lambda.
        return _life.bind([this](int n) { received += n; });
    }
    // Ends the tokens handed out so far while the owner lives on; callbacks bound afterwards work
    // again.
    void signOut() { _life.renew(); }

    int resumed = 0;
    int received = 0;

private:
    int* _resumes;
    Lifetime _life;
};

TEST(Lifetime, ACoroutineWhoseOwnerIsGoneStopsQuietly) {
    FakeClock clock;
    ZoneErrors errors;
    int resumes = 0;
    {
        auto owner = std::make_unique<Owner>(&resumes);
        startGuarded(owner->reload(100), QStringLiteral("reload"));
        startGuarded(owner->fetch(100, 7), QStringLiteral("fetch"));
        // At 50 ms both 100 ms waits are still pending, so the owner dies with two coroutines
        // suspended inside its methods.
        clock.advance(50);
    }
    // Both waits end after the owner died: the guard ends the coroutines before they touch it, and
    // the zone hears of no error.
    clock.advance(100);
    // The counter lives in the test, so it can be read after the owner's death; zero shows that
    // both coroutines stopped at the guard.
    EXPECT_EQ(resumes, 0);
    EXPECT_TRUE(errors.seen.isEmpty()) << errors.seen.join(QStringLiteral(", ")).toStdString();
}

TEST(Lifetime, ALiveOwnerResumesAndAwaitersGetTheValue) {
    int resumes = 0;
    Owner owner(&resumes);
    // There is no FakeClock here, so the 1 ms delays pass in real time while runTask blocks until
    // the task is done.
    EXPECT_EQ(runTask(owner.fetch(1, 42)), 42);
    runTask(owner.reload(1));
    EXPECT_EQ(owner.resumed, 2);
    EXPECT_EQ(resumes, 2);
}

TEST(Lifetime, AnAwaiterOfADeadOwnerGetsLifetimeEnded) {
    FakeClock clock;
    int resumes = 0;
    auto owner = std::make_unique<Owner>(&resumes);
    bool ended = false;
    // The task and the flag come in as parameters, which the coroutine frame keeps; captures would
    // stay in the lambda object instead.
    auto awaiter = [](QCoro::Task<int> task, bool* ended) -> QCoro::Task<void> {
        try {
            // The LifetimeEnded that ended fetch is rethrown to whoever awaits it. A task started
            // by startGuarded on its own has no awaiter, and there the zone drops it silently.
            co_await std::move(task);
        } catch (const LifetimeEnded&) {
            *ended = true;
        }
    };
    startGuarded(awaiter(owner->fetch(10, 1), &ended));
    // The owner has to go before the clock moves, otherwise the wait would end normally and hand
    // over the value 1.
    owner.reset();
    clock.advance(10);
    EXPECT_TRUE(ended);
    EXPECT_EQ(resumes, 0);
}

TEST(Lifetime, BoundCallbacksRunOnlyWhileTheOwnerLivesAndRenewEndsEarlierTokens) {
    int resumes = 0;
    auto owner = std::make_unique<Owner>(&resumes);
    auto first = owner->callback();
    first(2);
    EXPECT_EQ(owner->received, 2);
    owner->signOut();
    first(5);  // handed out before renew: ended
    EXPECT_EQ(owner->received, 2);
    // Bound after the renewal, so it carries a live token: 2 + 3 gives 5, and the ignored first(5)
    // adds nothing.
    auto second = owner->callback();
    second(3);
    EXPECT_EQ(owner->received, 5);
    owner.reset();
    second(7);  // the owner is gone: nothing runs, nothing crashes
}

TEST(ServiceRegistry, ScopedServicesRestoreWhatWasThereInReverseOrder) {
    struct Hook {
        int id;
    };
    ServiceRegistry& registry = ServiceRegistry::instance();
    // The test works on the shared instance, so it starts by forcing out any Hook entry; the final
    // check expects none to be left.
    registry.remove<Hook>(true);
    Hook stackHook{0};
    {
        auto outer = ScopedService<Hook>::make(Hook{1});
        EXPECT_EQ(registry.find<Hook>()->id, 1);
        {
            // Registers an object by plain pointer without taking ownership, as it must for one
            // that lives on the stack. The lookup gives back this very address, not a copy.
            ScopedService<Hook> inner(&stackHook);
            EXPECT_EQ(registry.find<Hook>(), &stackHook);
        }
        // The end of the inner scope puts the outer service back; the end of the outer one then
        // finds nothing earlier and leaves the type unregistered.
        EXPECT_EQ(registry.find<Hook>()->id, 1);
    }
    EXPECT_FALSE(registry.isRegistered<Hook>());
    Hook fallback{9};
    EXPECT_EQ(registry.findOr<Hook>(fallback).id, 9);
}

TEST(FakeClock, FiresTimersInTimeOrderAndRepeats) {
    FakeClock clock;
    std::vector<QString> fired;
    QObject context;
    Clock::singleShot(500, &context, [&] { fired.push_back(QStringLiteral("a500")); });
    Clock::singleShot(100, &context, [&] { fired.push_back(QStringLiteral("b100")); });
    // The timer belongs to the caller, hence the unique_ptr; the lambda connected to it uses fired
    // and clock, which are declared earlier and so outlive it.
    std::unique_ptr<ClockTimer> repeating(clock.createTimer());
    QObject::connect(repeating.get(), &ClockTimer::timeout, [&] {
        // The clock is read inside the callback: during one advance(600) it stands at each due
        // time in turn, giving 200, 400 and 600 and not 600 three times.
        fired.push_back(QStringLiteral("r") + QString::number(clock.elapsedMs()));
    });
    repeating->start(200);
    clock.advance(600);
    // Due time decides, not the order of starting: the 100 ms shot comes before the 500 ms one,
    // which falls between the second and third repeat.
    EXPECT_EQ(fired, (std::vector<QString>{"b100", "r200", "r400", "a500", "r600"}));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 3, 1), QTime(12, 0)).addMSecs(600));
}

TEST(TaskRunner, RunsTaskOnRealClock) {
    EXPECT_EQ(runTask(valueAfterDelay(10, 7)), 7);
    // An exception that leaves the task comes out of runTask itself, so a plain try or
    // EXPECT_THROW around the call catches it.
    EXPECT_THROW(runTask(failingAfterDelay(1)), std::runtime_error);
}

}  // namespace

TEST(SignalLatch, AWaitResumesOnceSettledAndAtOnceWhenSettledBefore) {
    SignalLatch latch;
    bool resumed = false;
    auto waiter = [&]() -> QCoro::Task<void> {
        co_await latch.wait();
        resumed = true;
    };
    startGuarded(waiter(), QStringLiteral("latch waiter"));
    // Pumping the loop before settling shows that the waiter is really suspended and not just
    // waiting for its turn.
    QCoreApplication::processEvents();
    EXPECT_FALSE(resumed);
    latch.settle();
    latch.settle();  // once only
    // The resumption comes through the event loop and may need more than one round; five is the
    // limit, so a waiter that stays suspended fails the test instead of hanging it.
    for (int i = 0; i < 5 && !resumed; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(resumed);
    // Settled already: the wait does not wait.
    resumed = false;
    startGuarded(waiter(), QStringLiteral("latch waiter"));
    // Checked without pumping the loop: on a settled latch the coroutine runs to its end inside
    // startGuarded.
    EXPECT_TRUE(resumed);
}

namespace {

// Lives in a coroutine's frame (as an argument, which goes only with the frame itself) and counts
// what it went through.
struct FrameProbe {
    int resumed = 0;
    // Watches without owning: it expires once the last coroutine frame holding the shared int has
    // been destroyed.
    std::weak_ptr<int> frame;
};

QCoro::Task<void> waitForTheTimer([[maybe_unused]] std::shared_ptr<int> inFrame, FrameProbe* probe) {
    // An hour on the real clock, so within a test run this wait ends only by being ended from
    // outside.
    co_await Clock::delay(3600 * 1000);
    ++probe->resumed;
}

QCoro::Task<void> waitForASignal([[maybe_unused]] std::shared_ptr<int> inFrame, QVariantAnimation* sender,
                                 FrameProbe* probe) {
    co_await untilSignal(sender, &QVariantAnimation::valueChanged);
    ++probe->resumed;
}

// A task awaiting another, as controllers await their API calls.
QCoro::Task<void> awaitBoth(std::shared_ptr<int> inFrame, QVariantAnimation* sender, FrameProbe* probe) {
    // The pointer is copied, so both this frame and the inner one hold the int; the probe expires
    // only when both are freed.
    auto timer = waitForTheTimer(inFrame, probe);
    co_await std::move(timer);
    auto signal = waitForASignal(inFrame, sender, probe);
    co_await std::move(signal);
    ++probe->resumed;
}

// Lets waits begin again once a test has ended them all.
struct EndAllScope {
    // Ending all waits has a lasting effect on the whole process, so it is undone in a destructor,
    // which also runs when an ASSERT leaves the test early.
    ~EndAllScope() { PendingWait::reopenAfterEndAll(); }
};

}  // namespace

TEST(PendingWait, TasksStillWaitingWhenTheApplicationQuitsUnwindQuietlyAndTheirFramesGo) {
    ZoneErrors errors;
    EndAllScope reopen;
    QVariantAnimation silent;
    FrameProbe probe;
    {
        auto inFrame = std::make_shared<int>(0);
        probe.frame = inFrame;
        // Moved in, so the test keeps no strong reference and the weak one speaks for the frames
        // alone.
        startGuarded(awaitBoth(std::move(inFrame), &silent, &probe), QStringLiteral("waiting"));
    }
    QCoreApplication::processEvents();
    ASSERT_FALSE(probe.frame.expired());
    // Two tasks are suspended but only the inner one sits in a PendingWait; the outer one waits
    // for that task, hence 1.
    EXPECT_EQ(PendingWait::suspendedCount(), 1);

    // The unwinding happens within this call: the checks below follow without a turn of the event
    // loop.
    PendingWait::endAll();
    EXPECT_TRUE(probe.frame.expired()) << "every frame of the chain is freed";
    EXPECT_EQ(probe.resumed, 0) << "nothing after a wait runs";
    EXPECT_EQ(PendingWait::suspendedCount(), 0);
    EXPECT_TRUE(errors.seen.isEmpty()) << errors.seen.join(QLatin1Char('\n')).toStdString();

    // After the quit a wait ends as it begins.
    {
        auto inFrame = std::make_shared<int>(0);
        probe.frame = inFrame;
        startGuarded(waitForASignal(std::move(inFrame), &silent, &probe), QStringLiteral("late"));
    }
    EXPECT_TRUE(probe.frame.expired());
    EXPECT_EQ(probe.resumed, 0);
    EXPECT_TRUE(errors.seen.isEmpty());
}

TEST(PendingWait, ASignalWaitGivesTheArgumentsAndEndsQuietlyWhenItsSenderGoes) {
    ZoneErrors errors;
    QVariantAnimation sender;
    std::optional<QVariant> got;
    auto takeValue = [&]() -> QCoro::Task<void> { got = co_await untilSignal(&sender, &QVariantAnimation::valueChanged); };
    startGuarded(takeValue(), QStringLiteral("value"));
    // The first emission settles the wait with 7 and only schedules the resumption. The 8 sent
    // before the loop runs comes too late and is dropped.
    Q_EMIT sender.valueChanged(QVariant(7));
    EXPECT_FALSE(got) << "resumed from the event loop, not inside the emission";
    Q_EMIT sender.valueChanged(QVariant(8));
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QVariant(7));

    FrameProbe probe;
    // On the heap so that it can be deleted while the coroutine is still waiting for its signal.
    auto* going = new QVariantAnimation;
    {
        auto inFrame = std::make_shared<int>(0);
        probe.frame = inFrame;
        startGuarded(waitForASignal(std::move(inFrame), going, &probe), QStringLiteral("gone"));
    }
    delete going;
    QCoreApplication::processEvents();
    EXPECT_TRUE(probe.frame.expired());
    EXPECT_EQ(probe.resumed, 0);
    EXPECT_EQ(PendingWait::suspendedCount(), 0);
    EXPECT_TRUE(errors.seen.isEmpty()) << errors.seen.join(QLatin1Char('\n')).toStdString();
}

TEST(PendingWait, AWakeBeforeTheWaitLetsItThroughAndOnlyTheFirstOutcomeCounts) {
    const std::shared_ptr<PendingWait> woken = PendingWait::make();
    woken->wake();
    // The wake came first and has decided the outcome, so this call has no effect and the later
    // co_await passes straight through.
    woken->endLater();
    bool through = false;
    auto pass = [&]() -> QCoro::Task<void> {
        co_await *woken;
        through = true;
    };
    startGuarded(pass(), QStringLiteral("woken"));
    EXPECT_TRUE(through);

    const std::shared_ptr<PendingWait> ended = PendingWait::make();
    bool stopped = false;
    auto stop = [&]() -> QCoro::Task<void> {
        try {
            co_await *ended;
        } catch (const LifetimeEnded&) {
            stopped = true;
        }
    };
    startGuarded(stop(), QStringLiteral("ended"));
    ended->endLater();
    ended->wake();
    // Ending is deferred to the event loop: the exception is thrown in the waiting coroutine only
    // once events are processed below. The wake in between has lost.
    EXPECT_FALSE(stopped);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stopped);
}

TEST(Expected, TransformMakesTheValueAndTransformErrorTheReasonLeavingTheOtherSideAsItIs) {
    using Count = Expected<int, QString>;
    const Count three(3);
    const Count refused = Count::failure(QStringLiteral("no"));
    int made = 0;
    const auto text = [&](int value) {
        ++made;
        return QString::number(value * 2);
    };
    EXPECT_EQ(three.transform(text).value(), QStringLiteral("6"));
    EXPECT_EQ(refused.transform(text).error(), QStringLiteral("no"));
    EXPECT_EQ(made, 1);  // never called without a value

    const auto length = [](const QString& reason) { return reason.size(); };
    // The reason changes type here, from the text "no" to its length 2; the value type stays int.
    EXPECT_EQ(refused.transform_error(length).error(), 2);
    EXPECT_EQ(three.transform_error(length).value(), 3);
}

TEST(Expected, AndThenChainsOperationsAndOrElseRecoversEachCallingItsStepOnlyOnItsSide) {
    using Count = Expected<int, QString>;
    using Text = Expected<QString, QString>;
    const Count three(3);
    const Count refused = Count::failure(QStringLiteral("no"));
    int steps = 0;
    // A step that may fail itself.
    const auto half = [&](int value) {
        ++steps;
        // Both branches must give the same Text type. 8 gives "4", while 3 is odd and turns a
        // success into a failure.
        return value % 2 == 0 ? Text(QString::number(value / 2)) : Text::failure(QStringLiteral("odd"));
    };
    EXPECT_EQ(Count(8).and_then(half).value(), QStringLiteral("4"));
    EXPECT_EQ(three.and_then(half).error(), QStringLiteral("odd"));
    EXPECT_EQ(refused.and_then(half).error(), QStringLiteral("no"));
    EXPECT_EQ(steps, 2);  // never called without a value

    int recoveries = 0;
    const auto fallback = [&](const QString& reason) {
        ++recoveries;
        // A recovery may give a value or fail anew: "no" becomes 0, "busy" becomes "busy!".
        return reason == QStringLiteral("no") ? Count(0) : Count::failure(reason + QStringLiteral("!"));
    };
    EXPECT_EQ(refused.or_else(fallback).value(), 0);
    EXPECT_EQ(Count::failure(QStringLiteral("busy")).or_else(fallback).error(), QStringLiteral("busy!"));
    EXPECT_EQ(three.or_else(fallback).value(), 3);
    EXPECT_EQ(recoveries, 2);  // never called with a value
    // Into another layer's reason.
    const auto coded = [](const QString& reason) { return Expected<int, int>::failure(int(reason.size())); };
    EXPECT_EQ(refused.or_else(coded).error(), 2);
}

namespace {
// Counts the copies made of it; a move is free.
struct CopyCounted {
    explicit CopyCounted(int* copies) : copies(copies) {}
    // The counter is reached through a pointer that moves copy along, so copies made anywhere in a
    // chain add to the same number. With both assignments deleted, a value can be passed on only
    // through the two constructors.
    CopyCounted(const CopyCounted& other) : copies(other.copies) { ++*copies; }
    CopyCounted(CopyCounted&&) noexcept = default;
    CopyCounted& operator=(const CopyCounted&) = delete;
    CopyCounted& operator=(CopyCounted&&) = delete;
    int* copies;
};
}  // namespace

TEST(Expected, AChainOverATemporaryMovesItsValueAndReasonOnWhileAKeptOneIsCopied) {
    using Counted = Expected<CopyCounted, CopyCounted>;
    using Plain = Expected<CopyCounted, QString>;
    int copies = 0;
    // Taking the parameter by value makes the chain show itself: it is move-constructed from a
    // temporary and copy-constructed, and counted, from a kept result.
    const auto pass = [](CopyCounted value) { return Counted(std::move(value)); };
    const auto keep = [](CopyCounted value) { return value; };

    // Each step gets the value of a temporary by move: no copy however long the chain.
    const auto chained = Counted(CopyCounted(&copies)).and_then(pass).transform(keep).and_then(pass);
    EXPECT_TRUE(chained.has_value());
    EXPECT_EQ(copies, 0);
    // The reason of a temporary travels on by move too, through every step that skips it.
    const auto refused = Counted::failure(CopyCounted(&copies)).transform(keep).and_then(pass).transform_error(keep);
    EXPECT_FALSE(refused.has_value());
    EXPECT_EQ(copies, 0);
    // A move-only value goes through a chain over a temporary.
    const auto owned = Expected<std::unique_ptr<int>, QString>(std::make_unique<int>(7))
                           .transform([](std::unique_ptr<int> p) { return p; })
                           .or_else([](const QString&) { return Expected<std::unique_ptr<int>, QString>(nullptr); });
    // The value is present, so the or_else step is skipped and must hand the pointer on by move; a
    // copy would not compile.
    EXPECT_EQ(*owned.value(), 7);

    // A result that is kept stays whole: its combinators copy.
    const Plain kept{CopyCounted(&copies)};
    const auto fromKept = kept.transform(keep);
    // One copy, into the parameter of keep; from there into the new result the value is moved.
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(kept.has_value());
    EXPECT_TRUE(fromKept.has_value());
}

// The overlay is counted for each indicator: a holder left from an indicator since replaced neither keeps
// the new one from showing nor hides it when it ends.
TEST(LoadingIndicatorTest, AHolderOfAReplacedIndicatorNeitherHidesNorHoldsBackTheNewOne) {
    struct Counting : LoadingIndicator {
        void showLoading() override { ++shown; }
        void hideLoading() override { ++hidden; }
        int shown = 0;
        int hidden = 0;
    };
    auto first = std::make_shared<Counting>();
    auto second = std::make_shared<Counting>();
    // Optional so that the holder can be ended by hand in the middle of the second indicator's
    // life.
    std::optional<LoadingIndicator::Shown> left;
    {
        const ScopedService<LoadingIndicator> scope(first);
        // Created while first is registered, so it counts for first, even after that registration
        // has ended.
        left.emplace();
        EXPECT_EQ(first->shown, 1);
    }
    {
        const ScopedService<LoadingIndicator> scope(second);
        {
            const LoadingIndicator::Shown a;
            const LoadingIndicator::Shown b;
            // Two holders but one call: the overlay is shown for the first of them and, below,
            // hidden once when the last has gone.
            EXPECT_EQ(second->shown, 1);
            left.reset();
            EXPECT_EQ(second->hidden, 0);
            EXPECT_EQ(first->hidden, 0);
        }
        EXPECT_EQ(second->hidden, 1);
    }
}
