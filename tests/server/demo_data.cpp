/*
 * Builds the demo in three stages. Users, ledgers and members go straight into the state, because
 * their ids are needed by everything after them. Charges and texts are then queued as closures,
 * one ledger after another, sorted by time and replayed into the state. The read mark and the
 * invitation come last, since the mark is found by walking the replayed messages. All random
 * choices draw from one Dice, so adding or removing a draw shifts every later figure.
 */
#include "tests/server/demo_data.h"

#include "tests/server/zone_time.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace qbtest {

namespace {

// A small fixed-seed generator, so every demo holds the same figures relative to its start.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : _state(seed) {}
    // Advances the state with a linear congruential step, relying on unsigned arithmetic wrapping
    // at 32 bits. The low eight bits are dropped because they repeat after short cycles in such a
    // generator. The result runs from 0 to bound - 1, and bound must be positive, as zero would
    // divide by zero.
    int below(int bound) {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<int>((_state >> 8) % static_cast<std::uint32_t>(bound));
    }
    // Both ends are included: between(1, 4) is 1 + below(4), so 1 to 4. low must not exceed high.
    int between(int low, int high) {
        return low + below(high - low + 1);
    }
    // chance(35) is true for the rolls 0 to 34 out of 0 to 99. It uses up one draw whichever way
    // it falls.
    bool chance(int percent) {
        return below(100) < percent;
    }

private:
    std::uint32_t _state;
};

// A category with its range of amounts, both ends included. The weight counts only relative to the
// sum of the weights in the same list.
struct Spend {
    const char* key;
    int lowCents;
    int highCents;
    int weight;
};

const std::vector<Spend>& homeSpends() {
    static const std::vector<Spend> all = {
        {"expense_food_breakfast", 600, 2800, 10},     {"expense_food_lunch", 1800, 6800, 10},
        {"expense_food_dinner", 3500, 26800, 8},       {"expense_food_snacks", 500, 4500, 5},
        {"expense_transport_bus", 200, 600, 4},        {"expense_transport_taxi", 1500, 8800, 5},
        {"expense_transport_fuel", 20000, 45000, 2},   {"expense_shopping_daily", 1200, 25000, 7},
        {"expense_shopping_clothes", 9900, 89900, 2},  {"expense_shopping_digital", 19900, 699900, 1},
        {"expense_housing_utilities", 8000, 42000, 2}, {"expense_fun_movie", 4000, 16000, 2},
        {"expense_medical_medicine", 1500, 18000, 1},  {"expense_education_books", 2500, 12800, 2},
        {"expense_social_redpacket", 5000, 88800, 1},
    };
    return all;
}

// Picks in proportion to weight by walking the list and subtracting each weight from the roll. The
// household weights add up to 62; a roll of 23 leaves 13 after breakfast and 3 after lunch, which
// is below dinner's 8, so dinner is chosen. The list must not be empty, and the reference returned
// points into it, so the list has to outlive the result.
const Spend& pick(Dice& dice, const std::vector<Spend>& spends) {
    int total = 0;
    for (const auto& s : spends) {
        total += s.weight;
    }
    int roll = dice.below(total);
    for (const auto& s : spends) {
        if (roll < s.weight) {
            return s;
        }
        roll -= s.weight;
    }
    // The roll starts below the total, so the loop has already returned by here; this only gives
    // the function a value on every path.
    return spends.front();
}

// One entry of the demo's history, appended in time order.
struct Event {
    QDateTime timeUtc;
    // Receives the event's own time as second argument. Texts use it, while charges ignore it
    // because their seed already carries the time.
    std::function<void(ServerState&, const QDateTime&)> add;
};

QDateTime at(const QDateTime& dayStartUtc, int minutes) {
    return dayStartUtc.addSecs(static_cast<qint64>(minutes) * 60);
}

}  // namespace

const std::vector<DemoAccount>& DemoData::accounts() {
    static const std::vector<DemoAccount> all = {
        {"13800000001", "demo-alice-2024", "Alice 王"},
        {"13800000002", "demo-bob-2024", "Bob 李"},
    };
    return all;
}

// Every demo phone must be found; a state with just one of the two users does not count as seeded.
bool DemoData::isSeeded(ServerState& state) {
    return std::all_of(accounts().begin(), accounts().end(),
                       [&](const DemoAccount& a) { return state.userByPhone(a.phone) != nullptr; });
}

// The start lies 548 days back, about eighteen months. Users and ledgers are dated before the
// first entries that use them: the household is created ten days before the start, the road trip
// ledger on day 120 for charges from day 150, and the European one on day 300 for charges from day
// 330.
void DemoData::seed(ServerState& state, const QDateTime& nowUtc) {
    const QDateTime start = nowUtc.addDays(-548);
    const qint64 alice =
        state.addUser(accounts()[0].phone, accounts()[0].password, accounts()[0].nickName, 0, start.addDays(-30));
    const qint64 bob =
        state.addUser(accounts()[1].phone, accounts()[1].password, accounts()[1].nickName, 0, start.addDays(-20));

    const qint64 home = state.addLedger("我们家", "CNY", alice, "妈妈", 480, start.addDays(-10));
    const qint64 homeAlice = state.memberIdOf(home, alice);
    const qint64 homeBob = state.addMember(home, "爸爸", bob, 0, 2);
    const qint64 homeKid = state.addMember(home, "小宝", 0, 0, 3);

    const qint64 trip = state.addLedger("Road trip USA", "USD", bob, "Bob", -300, start.addDays(120));
    const qint64 tripBob = state.memberIdOf(trip, bob);
    const qint64 tripAlice = state.addMember(trip, "Alice", alice, 0, 1);
    const qint64 tripCarol = state.addMember(trip, "Carol", 0, 0, 3);

    const qint64 euro = state.addLedger("Europa Reise", "EUR", alice, "Alice", 60, start.addDays(300));
    const qint64 euroAlice = state.memberIdOf(euro, alice);
    const qint64 euroDora = state.addMember(euro, "Dora", 0, 0, 3);
    // Created with 0 in place of a user id, like Dora. The id is kept for the invitation at the
    // end, which offers this member to Bob.
    const qint64 euroBobSlot = state.addMember(euro, "Bob", 0, 0, 3);

    Dice dice(20240501u);
    std::vector<Event> events;
    // Only queues the charge. The ids and the seed are captured by value because the loop
    // variables they come from are gone when the event is replayed. Any time already set in the
    // seed is overwritten by `when`.
    auto charge = [&](qint64 familyId, qint64 memId, QDateTime when, ChargeSeed seed) {
        seed.timeUtc = when;
        events.push_back({when, [familyId, memId, seed](ServerState& s, const QDateTime&) {
                              s.addCharge(familyId, memId, seed);
                          }});
    };
    auto text = [&](qint64 familyId, qint64 memId, QDateTime when, std::string words) {
        events.push_back({when, [familyId, memId, words](ServerState& s, const QDateTime& t) {
                              s.addText(familyId, memId, words, t);
                          }});
    };

    // The household: salaries and rent every month, everyday spending on most days. Days start at
    // midnight in Beijing.
    const QDateTime firstDay =
        QDateTime(start.toUTC().addSecs(8 * 3600).date(), QTime(0, 0), Qt::UTC).addSecs(-8 * 3600);
    const std::vector<std::string> homeTalk = {"这周超市买多了", "周末去爬山吧",     "记得交电费",   "小宝的书到了",
                                               "晚饭我来做",     "这个月外卖有点多", "收到，已转账", "车该保养了"};
    for (int day = 0; day <= 548; ++day) {
        const QDateTime dayStart = firstDay.addDays(day);
        if (dayStart > nowUtc) {
            break;
        }
        // Midnight in Beijing is 16:00 UTC on the day before, so the eight hours are added back
        // before the day is read. Without them the 10th would be read as the 9th.
        const int dayOfMonth = dayStart.addSecs(8 * 3600).date().day();
        if (dayOfMonth == 10) {
            charge(home, homeAlice, at(dayStart, 9 * 60 + 5),
                   ChargeSeed::of(1, 1850000, "income_salary_wage", {}, {homeAlice}));
            charge(home, homeBob, at(dayStart, 9 * 60 + 40),
                   ChargeSeed::of(1, 1620000, "income_salary_wage", {}, {homeBob}));
        }
        if (dayOfMonth == 1) {
            ChargeSeed rent =
                ChargeSeed::of(2, 650000, "expense_housing_rent", {}, {homeAlice, homeBob, homeKid}, homeBob);
            rent.desc = "房租";
            charge(home, homeBob, at(dayStart, 10 * 60), rent);
        }
        // The chance is drawn on the 20th alone, because && stops before it on other days.
        if (dayOfMonth == 20 && dice.chance(35)) {
            charge(home, homeAlice, at(dayStart, 15 * 60),
                   ChargeSeed::of(1, dice.between(20000, 300000), "income_investment_interest"));
        }
        if (dice.chance(34)) {
            const Spend& s = pick(dice, homeSpends());
            ChargeSeed seed = ChargeSeed::of(2, dice.between(s.lowCents, s.highCents), s.key);
            const bool byAlice = dice.chance(55);
            // Three charges in ten are for both adults. The second chance applies to the other
            // seven, so about 10.5% are for the child, and the rest keep the members
            // ChargeSeed::of gave them.
            if (dice.chance(30)) {
                seed.memIds = {homeAlice, homeBob};
            } else if (dice.chance(15)) {
                seed.memIds = {homeKid};
            }
            seed.cashierId = byAlice ? homeAlice : homeBob;
            const char* stores[] = {"全家", "盒马鲜生", "星巴克", "沃尔玛", "京东"};
            if (dice.chance(40)) {
                seed.store = stores[dice.below(5)];
            }
            if (dice.chance(25)) {
                seed.country = "中国";
                seed.province = "上海市";
                seed.city = "上海市";
                // Shifts the point by 0 to 0.099 degrees. The divisor has to be a double, as
                // integer division would always give 0.
                seed.latitude = 31.2304 + dice.below(100) / 1000.0;
                seed.longitude = 121.4737 + dice.below(100) / 1000.0;
            }
            charge(home, byAlice ? homeAlice : homeBob, at(dayStart, dice.between(7 * 60, 22 * 60)), seed);
        }
        if (dice.chance(9)) {
            text(home, dice.chance(50) ? homeAlice : homeBob, at(dayStart, dice.between(8 * 60, 23 * 60)),
                 homeTalk[static_cast<std::size_t>(dice.below(static_cast<int>(homeTalk.size())))]);
        }
    }

    // Two road trips in the USA, on days counted in US Eastern time.
    const std::vector<Spend> tripSpends = {{"expense_food_lunch", 1200, 4500, 6},
                                           {"expense_food_dinner", 3000, 12000, 6},
                                           {"expense_transport_fuel", 3500, 9000, 4},
                                           {"expense_fun_travel", 2500, 30000, 3},
                                           {"expense_transport_parking", 800, 3500, 2}};
    for (int tripStart : {150, 400}) {
        for (int day = 0; day < 12; ++day) {
            // Thirteen hours after midnight in Beijing is 05:00 UTC, which is midnight in US
            // Eastern standard time on the same calendar date.
            const QDateTime dayStart = firstDay.addDays(tripStart + day).addSecs(13 * 3600);
            if (dayStart > nowUtc) {
                break;
            }
            // The count is drawn once, in the loop's initialiser, giving one to four charges a
            // day.
            for (int n = dice.between(1, 4); n > 0; --n) {
                const Spend& s = pick(dice, tripSpends);
                ChargeSeed seed = ChargeSeed::of(2, dice.between(s.lowCents, s.highCents), s.key, {},
                                                 {tripBob, tripAlice, tripCarol});
                const qint64 payer = dice.chance(50) ? tripBob : tripAlice;
                seed.cashierId = payer;
                seed.project = tripStart == 150 ? "West coast" : "New England";
                charge(trip, payer, at(dayStart, dice.between(0, 11 * 60)), seed);
            }
            if (day % 4 == 0) {
                // Texts fall on days 0, 4 and 8 of each trip: Bob writes on 0 and 8, Alice on 4.
                text(trip, day % 8 == 0 ? tripBob : tripAlice, at(dayStart, 12 * 60),
                     day == 0 ? "Trip starts today!" : "Fuel is cheaper in the next town");
            }
        }
        // Back home from the second trip, Bob sends its photos one by one; Alice has not read them:
        // her room opens with more than ten new messages.
        const QDateTime back = firstDay.addDays(tripStart + 12).addSecs(13 * 3600);
        if (tripStart == 400 && back <= nowUtc) {
            for (int photo = 1; photo <= 12; ++photo) {
                // The photos are one minute apart, from 08:01 to 08:12, so sorting by time keeps
                // them in number order.
                text(trip, tripBob, at(back, 8 * 60 + photo),
                     "Photo " + std::to_string(photo) + " of 12 from New England");
            }
        }
    }

    // A trip through Europe, with a day in Switzerland paid in francs.
    const std::vector<Spend> euroSpends = {{"expense_food_lunch", 1400, 3800, 6},
                                           {"expense_food_drinks", 300, 900, 4},
                                           {"expense_transport_bus", 250, 2500, 4},
                                           {"expense_fun_travel", 1500, 9000, 3}};
    for (int day = 0; day < 16; ++day) {
        // Seven hours after midnight in Beijing is 23:00 UTC, which is midnight at UTC+1.
        const QDateTime dayStart = firstDay.addDays(330 + day).addSecs(7 * 3600);
        if (dayStart > nowUtc) {
            break;
        }
        for (int n = dice.between(1, 3); n > 0; --n) {
            const Spend& s = pick(dice, euroSpends);
            ChargeSeed seed =
                ChargeSeed::of(2, dice.between(s.lowCents, s.highCents), s.key, {}, {euroAlice, euroDora}, euroAlice);
            // On this day the drawn amount is taken as francs, so it is saved before cents is
            // overwritten. The conversion adds 50 before dividing to round to the nearest cent:
            // 1415 gives 147210 / 100, so 1472. The 104 repeats the rate of 1.04, and the two must
            // change together.
            if (day == 7) {
                seed.foreignCode = "CHF";
                seed.foreignCents = seed.cents;
                seed.foreignRate = 1.04;
                seed.cents = (seed.foreignCents * 104 + 50) / 100;
            }
            charge(euro, euroAlice, at(dayStart, dice.between(60, 12 * 60)), seed);
        }
        if (day % 5 == 0) {
            text(euro, euroAlice, at(dayStart, 13 * 60), day == 0 ? "Gute Reise!" : "Museum pass bought for both");
        }
    }

    // The events were queued ledger by ledger with random times within a day, so they are out of
    // order until here. The stable sort keeps entries with equal times in the order they were
    // queued.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.timeUtc < b.timeUtc; });
    for (const auto& e : events) {
        e.add(state, e.timeUtc);
    }

    // Alice has read her household up to last week (and nothing of the road trips); Bob is behind on
    // everything.
    if (LedgerRecord* l = state.ledger(home)) {
        qint64 mark = 0;
        for (const auto& m : l->messages) {
            const auto sent = zone_time::fromZone8Text(m.send.value("serverDate", std::string()));
            // Each match replaces the mark, so it ends on the last message in the list sent more
            // than seven days ago. Messages whose time cannot be read are passed over, and the
            // mark stays 0 if none qualifies.
            if (sent && *sent < nowUtc.addDays(-7)) {
                mark = m.msgId();
            }
        }
        state.markRead(alice, home, mark);
    }

    // Bob is invited into the European ledger, for the member kept for him.
    state.addInvitation(euro, euroAlice, accounts()[1].phone, "一起记旅行的账吧", euroBobSlot, nowUtc.addDays(-2));
}

}  // namespace qbtest
