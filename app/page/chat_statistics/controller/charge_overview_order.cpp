// The overview's charges in their order, and their sums by kind for one day and by local day.

#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include "common/utils/datetime/date_time_helper.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// The local day of an instant, and the instants it spans [from, to).
struct OverviewLocalDay {
    QDate date;
    qint64 from = 0;
    qint64 to = 0;
};

constexpr qint64 kOverviewDayMs = 24LL * 3600 * 1000;

// The device's zone read through QTimeZone, whose rules are read once: each Qt::LocalTime
// conversion has the C library look at the zone's file again, which dominated a walk over a year of
// charges. A day with a clock change in it is not the 24 hours after its midnight: the check finds
// that, and the day is measured the long way then.
OverviewLocalDay overviewLocalDay(qint64 at, const QTimeZone& zone) {
    if (!zone.isValid()) {
        const QDate date = QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime).date();
        return {date, date.startOfDay().toMSecsSinceEpoch(), date.addDays(1).startOfDay().toMSecsSinceEpoch()};
    }
    const auto wallClock = [&zone](qint64 instant) {
        return instant + qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc()))) * 1000;
    };
    const qint64 local = wallClock(at);
    const qint64 days = local >= 0 ? local / kOverviewDayMs : -((-local + kOverviewDayMs - 1) / kOverviewDayMs);
    const qint64 midnight = days * kOverviewDayMs;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    const qint64 from = at - (local - midnight);
    const qint64 to = from + kOverviewDayMs;
    if (wallClock(from) == midnight && wallClock(to) == midnight + kOverviewDayMs) {
        return {date, from, to};
    }
    return {date, date.startOfDay(zone).toMSecsSinceEpoch(), date.addDays(1).startOfDay(zone).toMSecsSinceEpoch()};
}

// ---- order ----

// What the list order reads of a message, taken once per message: comparing two of them touches no
// record, date or string unless the guid has to decide.
struct OverviewOrderKey {
    bool charged = false;
    qint64 at = 0;  // the charge's instant, ms since the epoch
    bool onServer = false;
    qint64 msgId = 0;
    const QString* guid = nullptr;
};

OverviewOrderKey overviewOrderKey(const ChatMessageItem& message) {
    OverviewOrderKey key;
    if (const auto& charge = message.chargeItem()) {
        key.charged = true;
        key.at = charge->chargeUTCTime().toMSecsSinceEpoch();
    }
    if (const auto& id = message.msgId()) {
        key.onServer = true;
        key.msgId = *id;
    }
    key.guid = &message.guid();
    return key;
}

// Negative when `a` comes first newest first: charges before other messages, the later instant
// first, then a message not on the server yet, then the higher msgId, then the higher guid. Each
// step compares one key of each message on its own, so the order is total and transitive.
// Departure: instants compared to the millisecond, not their difference cut to whole seconds: that is no order
// (charges 0.6 s apart: x before y, y before z, z before x), over which a sort misplaces rows.
int overviewOrder(const OverviewOrderKey& a, const OverviewOrderKey& b) {
    if (a.charged != b.charged) {
        return a.charged ? -1 : 1;
    }
    if (a.at != b.at) {
        return a.at > b.at ? -1 : 1;
    }
    if (a.onServer != b.onServer) {
        return a.onServer ? 1 : -1;
    }
    if (a.msgId != b.msgId) {
        return a.msgId > b.msgId ? -1 : 1;
    }
    const int byGuid = b.guid->compare(*a.guid);
    return byGuid < 0 ? -1 : byGuid > 0 ? 1 : 0;
}

// `list` in the order of `before` (true when `a` goes before `b`), with every key made once.
template <typename Before>
void overviewSort(std::vector<ChatMessageItem>& list, Before before) {
    struct Slot {
        OverviewOrderKey key;
        std::size_t index;
    };
    std::vector<Slot> keyed;
    keyed.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        keyed.push_back({overviewOrderKey(list[i]), i});
    }
    // Equal keys (one message twice) keep their places: the index decides last.
    std::sort(keyed.begin(), keyed.end(), [&](const Slot& a, const Slot& b) {
        const int order = before(a.key, b.key);
        return order != 0 ? order < 0 : a.index < b.index;
    });
    std::vector<ChatMessageItem> sorted;
    sorted.reserve(list.size());
    for (const Slot& slot : keyed) {
        sorted.push_back(std::move(list[slot.index]));
    }
    list = std::move(sorted);
}

}  // namespace

int ChargeOverviewController::compareDesc(const ChatMessageItem& a, const ChatMessageItem& b) {
    return overviewOrder(overviewOrderKey(a), overviewOrderKey(b));
}

void ChargeOverviewController::sortChargeListDesc() {
    if (chargeList) {
        overviewSort(*chargeList, [](const OverviewOrderKey& a, const OverviewOrderKey& b) { return overviewOrder(a, b); });
    }
}

void ChargeOverviewController::sortChargeListAsc() {
    if (chargeList) {
        overviewSort(*chargeList, [](const OverviewOrderKey& a, const OverviewOrderKey& b) { return overviewOrder(b, a); });
    }
}

void ChargeOverviewController::_sort() {
    if (descSorted) {
        sortChargeListDesc();
    } else {
        sortChargeListAsc();
    }
}

// ---- sums ----

std::map<ChargeKind, Money> ChargeOverviewController::sumByChargeKind(int startIndex, int intDate) const {
    Money expense;
    Money income;
    // The local day as the instants it spans: one comparison per charge instead of a zone conversion.
    const QDate day(intDate / 10000, intDate / 100 % 100, intDate % 100);
    if (chargeList && day.isValid()) {
        const qint64 from = day.startOfDay().toMSecsSinceEpoch();
        const qint64 to = day.addDays(1).startOfDay().toMSecsSinceEpoch();
        for (std::size_t i = static_cast<std::size_t>(std::max(startIndex, 0)); i < chargeList->size(); ++i) {
            const auto& charge = (*chargeList)[i].chargeItem();
            if (!charge) {
                continue;
            }
            const qint64 at = charge->chargeUTCTime().toMSecsSinceEpoch();
            if (at < from || at >= to) {
                break;
            }
            if (charge->chargeKind() == ChargeKind::expense) {
                expense += charge->chargeMoney();
            } else if (charge->chargeKind() == ChargeKind::income) {
                income += charge->chargeMoney();
            }
        }
    }
    return DayGroup{0, 0, intDate, expense, income}.sums();
}

std::map<ChargeKind, Money> ChargeOverviewController::DayGroup::sums() const {
    // The expense total always, a negative one too (refunds booked as expenses).
    std::map<ChargeKind, Money> out{{ChargeKind::expense, expense}};
    if (income.signum() > 0) {
        out[ChargeKind::income] = income;
    }
    return out;
}

std::vector<ChargeOverviewController::DayGroup> ChargeOverviewController::dayGroups() const {
    std::vector<DayGroup> groups;
    if (!chargeList) {
        return groups;
    }
    // The open group's local day as the instants it spans: a charge is placed by one comparison;
    // only a charge outside it is converted into a local date.
    qint64 from = 0;
    qint64 to = 0;
    bool open = false;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int count = static_cast<int>(chargeList->size());
    for (int row = 0; row < count; ++row) {
        const auto& charge = (*chargeList)[static_cast<std::size_t>(row)].chargeItem();
        if (!charge) {
            continue;  // passed over, as the day sums pass over it
        }
        const qint64 at = charge->chargeUTCTime().toMSecsSinceEpoch();
        if (!open || at < from || at >= to) {
            const OverviewLocalDay day = overviewLocalDay(at, zone);
            from = day.from;
            to = day.to;
            groups.push_back(DayGroup{row, row, DateTimeHelper::intDate(day.date), Money(), Money()});
            open = true;
        }
        DayGroup& group = groups.back();
        group.end = row + 1;
        if (charge->chargeKind() == ChargeKind::expense) {
            group.expense += charge->chargeMoney();
        } else if (charge->chargeKind() == ChargeKind::income) {
            group.income += charge->chargeMoney();
        }
    }
    return groups;
}
