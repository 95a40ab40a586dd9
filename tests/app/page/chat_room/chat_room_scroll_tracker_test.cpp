/*
 * Feeds a chat room scroll tracker with made-up scroll positions and checks which actions it asks
 * for and when. The callbacks of ScrollWorld append a word per action to one shared list, and its
 * flags answer the tracker's questions about the bar. Because some actions are delayed, a test
 * reports positions, moves the fake clock forward and then reads the list, so the order of these
 * steps decides what it sees.
 */
#include "app/page/chat_room/chat_room_scroll_tracker.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

namespace {

struct ScrollWorld {
    FakeClock clock;
    QObject owner;
    QStringList calls;
    bool idle = true;
    bool submitting = false;
    // Declared last so that it is destroyed first: the callbacks it holds point into this object,
    // and `owner` outlives it.
    std::unique_ptr<ChatRoomScrollTracker> tracker;

    ScrollWorld() {
        ChatRoomScrollTracker::Actions actions;
        actions.loadPrePage = [this]() -> QCoro::Task<int> {
            calls << QStringLiteral("older");
            co_return 1;
        };
        actions.stopRoomScrolling = [this]() { calls << QStringLiteral("stop"); };
        actions.openChargePanel = [this]() { calls << QStringLiteral("panel"); };
        actions.barIdle = [this]() { return idle; };
        actions.submitting = [this]() { return submitting; };
        actions.setIdle = [this]() { calls << QStringLiteral("idle"); };
        tracker = std::make_unique<ChatRoomScrollTracker>(std::move(actions), &owner);
    }
    // Notifications `gapMs` apart.
    void scroll(std::initializer_list<double> positions, double max = 1000, int gapMs = 16, bool byUser = true) {
        for (const double pixels : positions) {
            runTask(tracker->onScroll(pixels, max, byUser));
            // The clock moves after the last position too, so a following advance(200) puts the
            // next report 216 ms after this one.
            clock.advance(gapMs);
        }
    }
};

}  // namespace

TEST(ChatRoomScroll, OlderPageOncePerEntryIntoTheLastTwentyPixels) {
    ScrollWorld world;
    // 981 enters the zone that begins at 1000 - 20 = 980, and 990 and 999 stay inside it without
    // another load. Below, 950 leaves the zone, so 985 is a new entry.
    world.scroll({900, 979, 981, 990, 999});
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("older")}));
    world.scroll({950, 985});
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("older"), QStringLiteral("older")}));
}

TEST(ChatRoomScroll, APullPastTheNewestEndOpensThePanelOnlyFromTheNewestEnd) {
    struct Case {
        const char* name;
        double rest;
        std::vector<double> gesture;
        bool opens;
    };
    const Case cases[] = {
        {"from the newest end", 10, {5, 0, -10, -22}, true},
        {"from 21.5 exactly", 30, {21.5, 5, -22}, true},
        {"from further up", 50, {40, 10, -22}, false},
        {"crossed in an earlier notification", 10, {0, -22, -30, -40}, true},
        {"a gesture that began towards older messages", 0, {5, -22}, false},
    };
    for (const Case& c : cases) {
        ScrollWorld world;
        world.scroll({c.rest});
        // The pause ends the resting scroll, so the first entry of `gesture` becomes the gesture's
        // start: 21.5 still counts as the newest end, 40 does not.
        world.clock.advance(300);
        for (const double pixels : c.gesture) {
            world.scroll({pixels});
        }
        // The stop comes before the panel's delay has run. In the cases that end at -22 the panel
        // is due within 16 + 100 = 116 ms. A count of 1 also shows that -30 and -40 don't start a
        // second pull.
        EXPECT_EQ(world.calls.count(QStringLiteral("stop")), c.opens ? 1 : 0) << c.name;
        world.clock.advance(100);
        EXPECT_EQ(world.calls.count(QStringLiteral("panel")), c.opens ? 1 : 0) << c.name;
    }
}

TEST(ChatRoomScroll, AQuietGapStartsANewGesture) {
    ScrollWorld world;
    world.scroll({300, 200}, 1000, 16);
    EXPECT_EQ(world.tracker->gestureStartPixels, 300);
    world.clock.advance(200);
    world.scroll({190});  // 216 ms after the last one
    EXPECT_EQ(world.tracker->gestureStartPixels, 190);
    // Falling positions, here 200 to 190, read as downToUp; rising ones, 190 to 195, as upToDown.
    EXPECT_EQ(world.tracker->gestureStartDirection, SwipeKind::downToUp);
    world.scroll({195});
    EXPECT_EQ(world.tracker->gestureStartPixels, 190);
    EXPECT_EQ(world.tracker->scrollDirection, SwipeKind::upToDown);
}

TEST(ChatRoomScroll, ScrollingIdlesABusyBarUnlessAChargeIsBeingSubmitted) {
    ScrollWorld world;
    world.idle = false;
    world.submitting = true;
    world.scroll({100, 120});
    world.clock.advance(200);
    EXPECT_TRUE(world.calls.isEmpty());
    world.submitting = false;
    world.scroll({140});
    world.clock.advance(100);
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("idle")}));
}

TEST(ChatRoomScroll, AReportWithoutAMoveLeavesABusyBarAlone) {
    // The panel opening shrinks the list, which reports the same position with a new extent.
    ScrollWorld world;
    world.scroll({0});
    world.clock.advance(300);
    world.idle = false;
    world.scroll({0, 0}, 800);
    world.clock.advance(200);
    EXPECT_TRUE(world.calls.isEmpty());
    world.scroll({30}, 800);
    world.clock.advance(100);
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("idle")}));
}

// The list moving for the program (the room's messages loading, a row inserted, its position kept
// through a resize) leaves the open panel alone; the user's next move still closes it.
TEST(ChatRoomScroll, AMoveOfTheProgramLeavesABusyBarAlone) {
    ScrollWorld world;
    world.scroll({0});
    world.clock.advance(300);
    world.idle = false;
    world.scroll({0, 120, 240}, 1000, 16, false);
    world.clock.advance(300);
    EXPECT_TRUE(world.calls.isEmpty());
    world.scroll({260});
    world.clock.advance(100);
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("idle")}));
}

TEST(ChatRoomScroll, TheSpringBackAfterThePullThatOpenedThePanelLeavesItOpen) {
    ScrollWorld world;
    world.scroll({0});
    world.clock.advance(300);
    world.scroll({-15, -30});
    world.clock.advance(100);
    world.idle = false;  // the panel is open
    // The return to 0 comes 16 + 100 + 100 = 216 ms after -30, so it follows a quiet gap and still
    // must not idle the bar.
    world.clock.advance(100);
    world.scroll({0});  // the pull rests
    world.clock.advance(200);
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("stop"), QStringLiteral("panel")}));
}

TEST(ChatRoomScroll, OnePendingActionTheLatestWins) {
    ScrollWorld world;
    // The pull schedules the panel; 50 ms later a scroll with a busy bar schedules the idling,
    // which replaces it: the panel never opens and then closes again.
    world.scroll({10});
    world.clock.advance(300);
    world.scroll({0, -22}, 1000, 50);
    world.idle = false;
    // -22 was reported 50 ms ago and its panel is still waiting, so this scroll can take its
    // place. The stop had already run and stays in the list.
    world.scroll({-10});
    world.clock.advance(200);
    EXPECT_EQ(world.calls, QStringList({QStringLiteral("stop"), QStringLiteral("idle")}));
}
