/*
 * Decides from a charge message alone whether it belongs to a statistics query. `covers` tests
 * status and day range first and then hands over to `filterCovers`, where every condition that is
 * set must hold and the first failing one ends the check. The answer has three values: `unknown`
 * arises only when the room cannot place the charge's category, so callers must not read it as a
 * refusal. The room may be null; the day, currency and category steps each have a fallback for
 * that.
 */
#include "app/page/chat_statistics/controller/charge_filter_match.h"

#include "app/core/model/chat/chat_room_info.h"
#include "common/utils/money/money.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// The status of a charge in force.
constexpr qint64 kChargeInForce = 1;
// The payer/receiver-share drill-down's marker: every charge with a payer or receiver.
constexpr qint64 kAnyCashier = -111;

// A category condition's key as the request sends it: the record's key, else the key alone.
std::optional<QString> categoryCondition(const std::optional<ChargeResponseCategoryItem>& category,
                                         const std::optional<QString>& key) {
    // A record without a key does not hide the separate key. With neither, the result is absent
    // and the caller skips the condition.
    if (category && category->categoryKey()) {
        return category->categoryKey();
    }
    return key;
}

// An absent text equals an empty one, so asking for an empty shop or project finds the charges
// that have none.
bool sameText(const std::optional<QString>& held, const QString& asked) {
    return held.value_or(QString()) == asked;
}

}  // namespace

ChargeFilterMatch::ChargeFilterMatch(const ChatRoomInfo* room, std::optional<qint64> status, Range range,
                                     std::optional<StatisticsFilterData> filter)
    : _room(room), _status(status), _range(range), _filter(std::move(filter)) {}

QDate ChargeFilterMatch::dayOf(const QDateTime& utc) const {
    const auto& detail = _room != nullptr ? _room->familyDetail() : std::nullopt;
    // The offset is held in minutes and `QTimeZone` takes seconds: 480 becomes 28800, or UTC+8,
    // where a charge at 18:00 UTC already falls on the next day. Without an offset the machine's
    // own zone decides.
    if (detail && detail->timeZone()) {
        return utc.toTimeZone(QTimeZone(int(*detail->timeZone() * 60))).date();
    }
    return utc.toLocalTime().date();
}

ChargeFilterMatch::Covered ChargeFilterMatch::covers(const ChatMessageItem& message) const {
    const auto& charge = message.chargeItem();
    // A status missing on either side counts as in force, so a message without one matches a query
    // without one. Messages without an id are refused.
    if (!charge || !message.msgId() ||
        message.serverStatus().value_or(kChargeInForce) != _status.value_or(kChargeInForce)) {
        return Covered::no;
    }
    // Both bounds are inclusive and either may be open. Whole days are compared, so a charge late
    // on the last day still counts.
    if (_range.first || _range.last) {
        const QDate day = dayOf(charge->chargeUTCTime());
        if ((_range.first && day < *_range.first) || (_range.last && day > *_range.last)) {
            return Covered::no;
        }
    }
    return filterCovers(message);
}

ChargeFilterMatch::Covered ChargeFilterMatch::filterCovers(const ChatMessageItem& message) const {
    const auto& charge = message.chargeItem();
    if (!charge) {
        return Covered::no;
    }
    if (!_filter) {
        return Covered::yes;
    }
    const StatisticsFilterData& f = *_filter;
    // The amount and the limits go through the same rounding, and an amount equal to a limit
    // passes.
    const Money cents = roundMoney(charge->chargeMoney());
    if ((f.minMoney() && cents < roundMoney(*f.minMoney())) || (f.maxMoney() && cents > roundMoney(*f.maxMoney()))) {
        return Covered::no;
    }
    // An empty description sets no condition, unlike an empty shop or project below. The search is
    // case-sensitive.
    if (f.desc() && !f.desc()->isEmpty() && !charge->chargeDesc().value_or(QString()).contains(*f.desc())) {
        return Covered::no;
    }
    if ((f.shop() && !sameText(charge->chargeShop(), *f.shop())) ||
        (f.project() && !sameText(charge->chargeProject(), *f.project()))) {
        return Covered::no;
    }
    if (f.currency()) {
        // The empty code asks for the charges in the ledger's own currency.
        const auto& foreign = charge->foreignCurrency();
        const QString code = foreign ? foreign->code().value_or(QString()) : QString();
        // A charge without a foreign code takes the ledger's code when a code is asked for. In a
        // USD ledger such a charge matches both "" and "USD", a EUR charge matches only "EUR", and
        // one explicitly marked USD matches "USD" but not "".
        if (f.currency()->isEmpty() ? !code.isEmpty()
                                    : (code.isEmpty() ? (_room != nullptr ? _room->currency().code().value_or(QString())
                                                                          : QString())
                                                      : code) != *f.currency()) {
            return Covered::no;
        }
    }
    if (f.members() && !f.members()->isEmpty()) {
        // Member 0 stands for the charges for nobody in particular.
        const auto& asked = *f.members();
        const auto& members = charge->chargeMembers();
        // One shared member is enough: a charge for 3 and 5 passes when 5 and 9 are asked for. A
        // charge without members passes only if 0 is among those asked for.
        const bool forAsked =
            !members || members->isEmpty()
                ? asked.contains(0)
                : std::any_of(members->begin(), members->end(), [&](qint64 id) { return asked.contains(id); });
        if (!forAsked) {
            return Covered::no;
        }
    }
    const std::optional<qint64> creator = message.creator() ? message.creator()->memberId() : std::nullopt;
    if ((f.creatorId() && creator.value_or(0) != *f.creatorId()) ||
        (f.chargeKind() && charge->chargeKind() != *f.chargeKind())) {
        return Covered::no;
    }
    if (f.cashierId()) {
        // Cashier 0 asks for the charges without payer or receiver, the marker for those with one.
        const qint64 cashier = charge->chargeCashier().value_or(0);
        // A missing cashier reads as 0. The marker lets cashier 7 through and refuses 0; compared
        // as an ordinary id it would match only a cashier stored as -111.
        if (*f.cashierId() == kAnyCashier ? cashier <= 0 : cashier != *f.cashierId()) {
            return Covered::no;
        }
    }
    const QString key = charge->categoryKey().value_or(QString());
    // A charge filed directly under the big category passes on its own key, without consulting the
    // tree.
    if (const auto big = categoryCondition(f.categoryBig(), f.categoryBigKey()); big && key != *big) {
        // The big category of a small one is the ledger's tree's to tell.
        if (_room == nullptr || !_room->findCategory(key)) {
            return Covered::unknown;
        }
        const auto parent = _room->getCategoryParentBig(key);
        if (!parent || parent->categoryKey() != *big) {
            return Covered::no;
        }
    }
    if (const auto small = categoryCondition(f.category(), f.categoryKey()); small && key != *small) {
        return Covered::no;
    }
    if (const auto& place = f.chargeLocation()) {
        const auto& held = charge->chargeLocation();
        const QString country = held ? held->country().value_or(QString()) : QString();
        const QString province = held ? held->province().value_or(QString()) : QString();
        const QString city = held ? held->city().value_or(QString()) : QString();
        const QString askedCountry = place->country().value_or(QString());
        const QString askedProvince = place->province().value_or(QString());
        const QString askedCity = place->city().value_or(QString());
        // An asked place with all parts blank is a condition of its own. It answers `yes`
        // directly, which is right only while the place is the last condition; one added after
        // this block would be skipped.
        if (askedCountry.isEmpty() && askedProvince.isEmpty() && askedCity.isEmpty()) {
            // The charges without a place.
            return country.isEmpty() && province.isEmpty() && city.isEmpty() ? Covered::yes : Covered::no;
        }
        // Blank parts of the asked place are ignored: a country alone matches every province and
        // city in it, while a charge lacking an asked part is refused.
        if ((!askedCountry.isEmpty() && askedCountry != country) ||
            (!askedProvince.isEmpty() && askedProvince != province) || (!askedCity.isEmpty() && askedCity != city)) {
            return Covered::no;
        }
    }
    return Covered::yes;
}
