// The statistics controller's range arithmetic in a zone with daylight saving (the test runs under
// TZ=Europe/Berlin), and the order and day sums of its list.

#include "tests/support/registry_context.h"
#include "tests/app/page/chat_statistics/controller/overview_world.h"

namespace {

// No chat room and an empty state callback are enough here, because these tests load nothing: they
// set the dates or the list directly and call the arithmetic.
std::unique_ptr<ChargeOverviewController> bareController() {
    return std::make_unique<ChargeOverviewController>(registryContext().families, registryContext().chat, 1, nullptr,
                                                      ChargeOverviewController::SetState{});
}

}  // namespace

TEST(ChargeOverviewRange, StepsByCalendarDatesAcrossDaylightSavingAndTheYearEnd) {
    // The zone belongs to the whole process and is set from outside. In another zone the expected
    // times would be wrong, so the test stops here rather than fail case by case.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin") << "the table pins Berlin's daylight-saving days";
    // The week texts contain weekday names, such as Mon and Sun, which depend on the language.
    LanguageScope english(QStringLiteral("en"));
    // The clock is fixed so that nothing depends on the day of the run; each case then replaces
    // the current date with its own.
    FakeClock clock(local(2024, 3, 15, 12));
    using R = StatisticsRangeType;
    using Op = StatisticsPageOperateType;
    struct Case {
        const char* what;
        R range;
        QDateTime from;
        Op op;
        QString current, start, end, text;
    };
    // Steps go by calendar date, not by seconds: from 29 March 2025 23:30, adding 86,400 s would
    // land on 31 March 00:30 and skip the 30th. Day and week steps keep the time of day, while
    // month and year steps drop to midnight and shorten the day to fit, so 31 January 2024 becomes
    // 29 February.
    const std::vector<Case> cases{
        // 00:30 on the day after the spring change, minus 86,400 s, is 23:30 two days back.
        {"day back over the spring change", R::day, local(2025, 3, 31, 0, 30), Op::previous, "2025-03-30 00:30",
         "2025-03-30 00:30", "2025-03-30 00:30", "2025/03/30"},
        {"day forward onto the spring change", R::day, local(2025, 3, 29, 23, 30), Op::next, "2025-03-30 23:30",
         "2025-03-30 23:30", "2025-03-30 23:30", "2025/03/30"},
        {"day forward over the autumn change", R::day, local(2024, 10, 26, 23, 30), Op::next, "2024-10-27 23:30",
         "2024-10-27 23:30", "2024-10-27 23:30", "2024/10/27"},
        {"day into the new year", R::day, local(2024, 12, 31, 23, 30), Op::next, "2025-01-01 23:30",
         "2025-01-01 23:30", "2025-01-01 23:30", "2025/01/01"},
        {"week back over the spring change", R::week, local(2025, 4, 2, 0, 30), Op::previous, "2025-03-26 00:30",
         "2025-03-24 00:30", "2025-03-30 00:30", "2025 03/24 Mon-03/30 Sun"},
        {"week spanning the year end keeps the current date's year", R::week, local(2025, 1, 1, 12), Op::none,
         "2025-01-01 12:00", "2024-12-30 12:00", "2025-01-05 12:00", "2025 12/30 Mon-01/05 Sun"},
        {"week forward into the new year", R::week, local(2024, 12, 27, 9), Op::next, "2025-01-03 09:00",
         "2024-12-30 09:00", "2025-01-05 09:00", "2025 12/30 Mon-01/05 Sun"},
        {"month after 31 January of a leap year", R::month, local(2024, 1, 31, 15), Op::next, "2024-02-29 00:00",
         "2024-02-01 00:00", "2024-02-29 00:00", "2024/02"},
        {"month after 31 January of another year", R::month, local(2025, 1, 31), Op::next, "2025-02-28 00:00",
         "2025-02-01 00:00", "2025-02-28 00:00", "2025/02"},
        {"month into the new year", R::month, local(2024, 12, 15), Op::next, "2025-01-15 00:00", "2025-01-01 00:00",
         "2025-01-31 00:00", "2025/01"},
        {"month of the spring change", R::month, local(2025, 3, 30, 3), Op::none, "2025-03-30 03:00",
         "2025-03-01 00:00", "2025-03-31 00:00", "2025/03"},
        {"year after 29 February", R::year, local(2024, 2, 29), Op::next, "2025-02-28 00:00", "2025-01-01 00:00",
         "2025-12-31 00:00", "2025"},
        {"year back", R::year, local(2024, 1, 1), Op::previous, "2023-01-01 00:00", "2023-01-01 00:00",
         "2023-12-31 00:00", "2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh controller for each case, so no range or date carries over from the one before.
        auto controller = bareController();
        controller->rangeType = c.range;
        controller->currentDate = c.from;
        // This call does the work: it steps the current date, derives start and end from it and
        // returns the text. The getters below show the new range only after it.
        const QString text = controller->displayDate(c.op);
        EXPECT_EQ(at(controller->currentDate()), c.current);
        EXPECT_EQ(at(controller->dateRangeStart()), c.start);
        EXPECT_EQ(at(controller->dateRangeEnd()), c.end);
        EXPECT_EQ(text, c.text);
        // The text is also kept by the controller, and must be the same as the one just returned.
        EXPECT_EQ(controller->dateRange(), c.text);
    }
}

TEST(ChargeOverviewRange, OpenedRangesAndPickedCustomRanges) {
    FakeClock clock(local(2024, 3, 15, 12));
    ScopedRecordingToast toasts;
    LanguageScope chinese(QStringLiteral("zh"));
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});

    // A custom range keeps the dates of its text; any other type computes its own.
    auto custom = bareController();
    // The date given, 7 March, lies inside the range but sets neither end; both are read from the
    // text, at midnight.
    custom->initParams(local(2024, 3, 7), QStringLiteral("2024/03/05-2024/03/09"), StatisticsRangeType::custom);
    EXPECT_EQ(at(custom->dateRangeStart()), "2024-03-05 00:00");
    EXPECT_EQ(at(custom->dateRangeEnd()), "2024-03-09 00:00");
    // A custom range has no next one, so the step leaves the dates alone. The returned text has
    // blanks around its dash, unlike the text that was passed in.
    EXPECT_EQ(custom->displayDate(StatisticsPageOperateType::next), "2024/03/05 - 2024/03/09");
    auto month = bareController();
    // The same text with another type is ignored: the month follows the date, 7 April, and not the
    // March days in the text.
    month->initParams(local(2024, 4, 7), QStringLiteral("2024/03/05-2024/03/09"), StatisticsRangeType::month);
    EXPECT_EQ(at(month->dateRangeStart()), "2024-04-01 00:00");
    EXPECT_EQ(month->dateRange(), "2024/04");

    // A picked range without an end takes nothing: type, start and end stay those of the range
    // shown (the screen says so; the controller shows nothing).
    month->rangeType = StatisticsRangeType::month;
    // The refusal is told through the return value alone, and the checks that follow make sure
    // that no half of the picked range was stored.
    EXPECT_FALSE(month->applyCustomRange(local(2024, 4, 3), std::nullopt));
    EXPECT_EQ(month->rangeType(), StatisticsRangeType::month);
    EXPECT_EQ(at(month->dateRangeStart()), "2024-04-01 00:00");
    EXPECT_EQ(month->dateRange(), "2024/04");
    EXPECT_TRUE(toasts->shown.empty());

    // A whole custom range leaves the current date (the one month, week and year step from) alone.
    const QString current = at(month->currentDate());
    EXPECT_TRUE(month->applyCustomRange(local(2024, 4, 3), local(2024, 4, 20)));
    EXPECT_EQ(month->rangeType(), StatisticsRangeType::custom);
    // The stored text is written without blanks around the dash, in the form that initParams was
    // given above.
    EXPECT_EQ(month->dateRange(), "2024/04/03-2024/04/20");
    EXPECT_EQ(at(month->currentDate()), current);
    // Makes the check before it meaningful: if the current date happened to equal the picked
    // start, an overwritten value would go unnoticed.
    EXPECT_NE(current, "2024-04-03 00:00");
}

TEST(ChargeOverviewOrder, NewestFirstWithATotalOrder) {
    using Item = ChatMessageItem;
    // The arguments are guid, time and msgId. The later charge has the lower msgId here, so the
    // case passes only if time is compared before msgId.
    const Item newer = chargeMessage("a", utcAt(2024, 3, 5, 4, 0, 1), 1);
    const Item older = chargeMessage("b", utcAt(2024, 3, 5, 4, 0, 0), 2);
    // Half a second apart in the same whole second: the later instant first, whatever the msgIds.
    const Item sameSecondEarly = chargeMessage("c", utcAt(2024, 3, 5, 3, 0, 0, 100), 9);
    const Item sameSecondLate = chargeMessage("d", utcAt(2024, 3, 5, 3, 0, 0, 600), 7);
    // Without a time the message carries no charge, and such messages are placed after the
    // charges, whatever their msgIds: 20 here does not lift it above a charge with 2.
    const Item textHigh = chargeMessage("e", std::nullopt, 20);
    const Item textLow = chargeMessage("f", std::nullopt, 10);
    const Item pendingA = chargeMessage("g", std::nullopt, std::nullopt);
    const Item pendingB = chargeMessage("h", std::nullopt, std::nullopt);
    // Three charges 0.6 s apart with falling msgIds: by whole seconds of their differences they
    // formed a cycle (x before y before z before x).
    const Item x = chargeMessage("x", utcAt(2024, 3, 5, 2, 0, 0, 0), 3);
    // The gaps are 0.6 s from x to y, 0.6 s from y to z and 1.2 s from x to z. Cut to whole
    // seconds they are 0, 0 and 1: two pairs would fall to the msgIds and the third to time, which
    // closes the circle. Comparing full instants gives z, y, x.
    const Item y = chargeMessage("y", utcAt(2024, 3, 5, 2, 0, 0, 600), 2);
    const Item z = chargeMessage("z", utcAt(2024, 3, 5, 2, 0, 1, 200), 1);
    // The same instant: msgId, then guid.
    const Item sameInstantLow = chargeMessage("i", utcAt(2024, 3, 5, 1), 4);
    const Item sameInstantHigh = chargeMessage("j", utcAt(2024, 3, 5, 1), 5);
    // With no msgId yet, a charge counts as newer than those of the same instant that have one.
    const Item sameInstantPendingA = chargeMessage("k", utcAt(2024, 3, 5, 1), std::nullopt);
    const Item sameInstantPendingB = chargeMessage("l", utcAt(2024, 3, 5, 1), std::nullopt);
    // The cases refer to the messages above without copying them, so those must stay alive as long
    // as the table.
    struct Case {
        const char* what;
        const Item& first;
        const Item& second;
    };
    const std::vector<Case> cases{
        {"a later second first", newer, older},
        {"a later instant in the same second first", sameSecondLate, sameSecondEarly},
        {"0.6 s later", y, x},
        {"1.2 s later", z, x},
        {"the same instant by msgId", sameInstantHigh, sameInstantLow},
        {"the same instant, not on the server yet first", sameInstantPendingA, sameInstantHigh},
        {"the same instant without msgId by guid", sameInstantPendingB, sameInstantPendingA},
        {"messages without a charge by msgId", textHigh, textLow},
        {"without msgId by guid", pendingB, pendingA},
        {"a charge before a message without one", older, textHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative result puts the first argument earlier in the list. Both directions are
        // checked, since a comparison that is right one way round could still answer wrongly the
        // other way.
        EXPECT_LT(ChargeOverviewController::compareDesc(c.first, c.second), 0);
        EXPECT_GT(ChargeOverviewController::compareDesc(c.second, c.first), 0);
    }

    // A strict total order over all of them: antisymmetric, transitive, equal only to itself.
    const std::vector<Item> all{textLow, sameSecondEarly, pendingA, newer, x, textHigh, sameInstantLow,
                                older, z, pendingB, sameInstantPendingB, sameSecondLate, y, sameInstantHigh,
                                sameInstantPendingA};
    const auto order = [](const Item& a, const Item& b) { return ChargeOverviewController::compareDesc(a, b); };
    for (const Item& a : all) {
        // All pairs and triples of the 15 messages are tried. A sort needs a consistent order, and
        // a contradiction may lie between two kinds of message that the table above does not pair.
        for (const Item& b : all) {
            SCOPED_TRACE((a.guid() + QLatin1Char(' ') + b.guid()).toStdString());
            // The guids are all different, so a result of 0 is allowed for a message against
            // itself and nowhere else.
            EXPECT_EQ(order(a, b) == 0, a.guid() == b.guid());
            EXPECT_EQ(order(a, b) < 0, order(b, a) > 0);
            for (const Item& c : all) {
                if (order(a, b) < 0 && order(b, c) < 0) {
                    EXPECT_LT(order(a, c), 0) << c.guid().toStdString();
                }
            }
        }
    }

    // Whatever order the list came in, the sort gives one order, and ascending is its reverse.
    QStringList expected{"a", "b", "d", "c", "z", "y", "x", "l", "k", "j", "i", "h", "g", "e", "f"};
    auto controller = bareController();
    for (int shift = 0; shift < int(all.size()); ++shift) {
        std::vector<Item> list = all;
        // Each shift turns the list and then reverses its front part: 1 2 3 4 with shift 2 becomes
        // 3 4 1 2 and then 4 3 1 2. This gives the sort varied starting orders that are the same
        // in each run.
        std::rotate(list.begin(), list.begin() + shift, list.end());
        std::reverse(list.begin(), list.begin() + shift);
        controller->chargeList = list;
        controller->sortChargeListDesc();
        EXPECT_EQ(OverviewWorld::guidsOf(*controller), expected);
        // The ascending sort starts from the descending result, and must turn the ties around as
        // well as the times.
        controller->sortChargeListAsc();
        QStringList reversed = expected;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(OverviewWorld::guidsOf(*controller), reversed);
    }
}

TEST(ChargeOverviewOrder, DaySumsAreExactAndStopAtTheNextDay) {
    using K = ChargeKind;
    // Noon UTC is the same date in Berlin.
    const QDateTime day = utcAt(2024, 3, 5, 12);
    // The charge of this day marks the border: the sum has to stop there, so the 5 in the first
    // case must not be added to the 0.30.
    const QDateTime dayBefore = utcAt(2024, 3, 4, 12);
    struct Case {
        const char* what;
        std::vector<ChatMessageItem> list;
        int start;
        // The maps are compared whole, so an absent kind differs from one with 0. Expense is
        // expected in each case, but income is left out when it comes to 0, as in the last one.
        std::map<K, Money> sums;
    };
    const std::vector<Case> cases{
        {"0.1 + 0.2 is 0.30",
         {chargeMessage("1", day, 1, K::expense, "0.1"), chargeMessage("2", day, 2, K::expense, "0.2"),
          chargeMessage("3", dayBefore, 3, K::expense, "5")},
         0,
         {{K::expense, *Money::parse(std::string_view("0.30"))}}},
        {"income only keeps an expense of 0",
         {chargeMessage("1", day, 1, K::income, "12.5"), chargeMessage("2", dayBefore, 2, K::expense, "3")},
         0,
         {{K::expense, Money(0)}, {K::income, *Money::parse(std::string_view("12.5"))}}},
        {"from the first charge of the next group; messages without a charge are skipped",
         {chargeMessage("0", utcAt(2024, 3, 6, 12), 9), chargeMessage("t", std::nullopt, 8),
          chargeMessage("1", day, 1, K::expense, "2"), chargeMessage("2", day, 2, K::income, "0")},
         1,
         {{K::expense, Money(2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto controller = bareController();
        controller->chargeList = c.list;
        // The walk begins at the given row and covers the given day. In the last case it starts at
        // row 1, which has no charge, passes over it and still finds the 2 behind it.
        EXPECT_EQ(controller->sumByChargeKind(c.start, 20240305), c.sums);
    }
    // Half hours are cut towards zero: 19,800 s is 5.5 hours and gives 5, and -12,600 s is -3.5
    // hours and gives -3, where rounding down would give -4.
    EXPECT_EQ(ChargeOverviewController::timeZoneHours(QDateTime(QDate(2024, 3, 5), QTime(), QTimeZone(19800))), 5);
    EXPECT_EQ(ChargeOverviewController::timeZoneHours(QDateTime(QDate(2024, 3, 5), QTime(), QTimeZone(-12600))), -3);
}

TEST(ChargeOverviewOrder, DayGroupsCarryEachLocalDaysRowsAndSums) {
    using K = ChargeKind;
    // The rows run from first up to, but not including, end, so a group's end is the first row of
    // the next one. Rows without a charge inside a day still lie within these bounds, though they
    // add nothing.
    struct Group {
        int first, end, date;
        const char* expense;
        const char* income;
    };
    struct Case {
        const char* what;
        // A charge made without kind and amount counts as an expense of 1 in these lists. In the
        // clock-change case, 22:30 UTC on 31 March is 00:30 on 1 April in summer time; with the
        // winter offset it would be 23:30 and fall into the day before.
        std::vector<ChatMessageItem> list;
        std::vector<Group> groups;
    };
    // Berlin's day of the spring change, 31 March 2024, has 23 hours: 00:30 and 23:30 local are
    // 23:30 and 21:30 UTC.
    const std::vector<Case> cases{
        {"newest first, two days",
         {chargeMessage("1", utcAt(2024, 3, 6, 12), 1, K::expense, "0.1"),
          chargeMessage("2", utcAt(2024, 3, 6, 8), 2, K::income, "3"),
          chargeMessage("3", utcAt(2024, 3, 5, 12), 3, K::expense, "0.2"),
          chargeMessage("4", utcAt(2024, 3, 5, 1), 4, K::expense, "0.1")},
         {{0, 2, 20240306, "0.1", "3"}, {2, 4, 20240305, "0.3", "0"}}},
        {"a row without a charge is passed over",
         {chargeMessage("1", utcAt(2024, 3, 5, 12), 1), chargeMessage("t", std::nullopt, 2),
          chargeMessage("2", utcAt(2024, 3, 5, 10), 3), chargeMessage("3", utcAt(2024, 3, 4, 10), 4)},
         {{0, 3, 20240305, "2", "0"}, {3, 4, 20240304, "1", "0"}}},
        {"the short day of the clock change is one day",
         {chargeMessage("1", utcAt(2024, 3, 31, 22, 30), 1), chargeMessage("2", utcAt(2024, 3, 31, 21, 30), 2),
          chargeMessage("3", utcAt(2024, 3, 30, 23, 30), 3)},
         {{0, 1, 20240401, "1", "0"}, {1, 3, 20240331, "2", "0"}}},
        {"oldest first", {chargeMessage("1", utcAt(2024, 3, 5, 1), 1), chargeMessage("2", utcAt(2024, 3, 6, 1), 2)},
         {{0, 1, 20240305, "1", "0"}, {1, 2, 20240306, "1", "0"}}},
        {"an empty list", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto controller = bareController();
        controller->chargeList = c.list;
        const auto groups = controller->dayGroups();
        // The loop below indexes both lists by the same number, so unequal sizes must end the test
        // here. For the empty list it also states that there are no groups at all.
        ASSERT_EQ(groups.size(), c.groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const Group& want = c.groups[i];
            EXPECT_EQ(groups[i].first, want.first);
            EXPECT_EQ(groups[i].end, want.end);
            EXPECT_EQ(groups[i].intDate, want.date);
            EXPECT_EQ(groups[i].expense, *Money::parse(std::string_view(want.expense)));
            // A group's own field shows 0 for a day without income, whereas its sums leave that
            // kind out.
            EXPECT_EQ(groups[i].income, *Money::parse(std::string_view(want.income)));
            // The same totals as the walk from the group's first row.
            EXPECT_EQ(groups[i].sums(), controller->sumByChargeKind(want.first, want.date));
        }
    }
}

// ---- against the loopback server ----
