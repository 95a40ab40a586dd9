#pragma once

#include "common/utils/money/money.h"

#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The server's exchange-rate table: how many yuan one unit of each currency is worth. Only usable
// rates are kept (finite and above 0); the server's "date" entry is no rate and is kept apart.
struct ExchangeRateTable {
    QMap<QString, Decimal> rates;
    std::optional<QString> date;

    bool isEmpty() const { return rates.isEmpty(); }
    std::optional<Decimal> rate(const QString& code) const;
    // The server's form: every rate as a number, then "date" when known.
    nlohmann::ordered_json toJson() const;

    // The table of a JSON map (or of JSON text holding one). An entry that is not a usable rate
    // (0, negative, text that is not a number, true/false, null, a list) is left out, so a lookup
    // finds nothing rather than a rate that would turn an amount into 0 or infinity. Anything but a
    // map gives none, with an error line.
    static std::optional<ExchangeRateTable> parse(const nlohmann::ordered_json& value);

    bool operator==(const ExchangeRateTable&) const = default;

    static inline const QString kDateKey = QStringLiteral("date");
};
