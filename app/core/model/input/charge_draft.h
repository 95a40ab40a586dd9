#pragma once

#include "app/core/network_api/charge/charge_currency.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/money/money.h"
#include "common/utils/runtime/expected.h"

#include <QString>

#include <functional>
#include <optional>

// Why an entry does not become a charge, in the order the entry is judged.
enum class ChargeDraftError {
    badAmount,      // negative, or 15 integer digits or more (as typed, or in the ledger's currency)
    zeroForbidden,  // nothing in cents of the ledger's currency, and the user forbids charges of zero
    noCategory,     // the ledger has no category for the charge's kind
    noRate,         // a foreign amount without a rate to the ledger's currency
};
QB_ENUM_NAMES(ChargeDraftError, badAmount, zeroForbidden, noCategory, noRate)

// What the charge entry knows of the amount it is about to send.
struct ChargeDraftInput {
    // The amount typed; none when nothing was typed (sent as zero).
    std::optional<Money> typed;
    // The keypad's expression for it.
    QString expression;
    // The currency the amount was typed in, and the ledger's own.
    QString chosenCode;
    QString ledgerCode;
    // The rate an edited foreign charge was entered at; it keeps that rate.
    std::optional<Decimal> keptRate;
    // The user's preference against charges of zero.
    bool forbidZero = false;
    bool hasCategory = false;
};

// The amount a charge is sent with: cents of the ledger's currency, the equation shown for it, and
// the foreign amount it was converted from (with its rate), if any.
struct ChargeDraftAmount {
    Money amount;
    QString equation;
    std::optional<ChargeCurrency> foreign;
};

using ChargeDraftResult = Expected<ChargeDraftAmount, ChargeDraftError>;

// The rules that turn a charge entry's amount into the amount that is sent. Nothing is shown or
// asked here: the entry's screen tells the error.
class ChargeDraftRules {
public:
    // Integer digits an amount may have, the keypad calculator's own limit.
    static constexpr int kMaxIntegerDigits = 14;
    static constexpr int kCents = 2;

    // Ledger-currency units per unit of `from`; none when no rate is known.
    using RateLookup = std::function<std::optional<Decimal>(const QString& from, const QString& to)>;

    // Whether an amount has at most 14 integer digits (the sign not counted).
    static bool fits(const Money& amount);

    // Judges the entry: the typed amount, then (converted at the kept rate or the one `rateOf`
    // gives, asked only for a foreign amount without a kept rate) the zero rule on the cents sent,
    // the category, the rate, and the limit on the amount sent.
    static ChargeDraftResult amountOf(const ChargeDraftInput& input, const RateLookup& rateOf);
};
