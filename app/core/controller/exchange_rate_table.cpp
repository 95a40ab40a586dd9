/*
 * Reads the server's exchange-rate JSON into decimal rates plus a separate date, and writes the
 * table back as JSON. A parse first unwraps text that holds JSON, then takes the map entry by
 * entry: the date key is split off, a usable rate is stored, and anything else is dropped without
 * failing the table. A parsed table can therefore lack rates, the date or both.
 */
#include "app/core/controller/exchange_rate_table.h"

#include "common/utils/logger/log.h"
#include "common/utils/money/money_range.h"

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

std::optional<Decimal> exchangeRateOf(const Json& value) {
    std::optional<Decimal> rate;
    // A JSON number is tested as a double before conversion; text goes to Decimal::parse without
    // passing through a double.
    if (value.is_number()) {
        const double number = value.get<double>();
        if (std::isfinite(number)) {
            rate = Decimal::fromDouble(number);
        }
    } else if (value.is_string()) {
        rate = Decimal::parse(QString::fromStdString(value.get<std::string>()).trimmed());
    }
    if (!rate || rate->signum() <= 0) {
        return std::nullopt;
    }
    if (!inMoneyRange(*rate)) {
        Log::e(QStringLiteral("parseToExchangeRates: a rate out of range dropped: ") + QString::fromStdString(value.dump()));
        return std::nullopt;
    }
    return rate;
}

std::optional<QString> exchangeDateOf(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    // dump() gives the number's own JSON text, so a numeric 20240105 is kept as the text 20240105.
    if (value.is_number()) {
        return QString::fromStdString(value.dump());
    }
    return std::nullopt;
}

}  // namespace

std::optional<Decimal> ExchangeRateTable::rate(const QString& code) const {
    const auto found = rates.constFind(code);
    if (found == rates.cend()) {
        return std::nullopt;
    }
    return *found;
}

Json ExchangeRateTable::toJson() const {
    Json out = Json::object();
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        out[it.key().toStdString()] = it.value().toDouble();
    }
    if (date) {
        out[kDateKey.toStdString()] = date->toStdString();
    }
    return out;
}

std::optional<ExchangeRateTable> ExchangeRateTable::parse(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        // With exceptions turned off, malformed text gives a discarded value, which must be tested
        // before use.
        const Json decoded = Json::parse(value.get<std::string>(), nullptr, false);
        if (decoded.is_discarded()) {
            Log::e(QStringLiteral("parseToExchangeRates: the stored table is not JSON"));
            return std::nullopt;
        }
        // The decoded value passes the same checks, so text holding null gives none without an
        // error line.
        return parse(decoded);
    }
    if (!value.is_object()) {
        Log::e(QStringLiteral("parseToExchangeRates: not a map but ") + QString::fromLatin1(value.type_name()));
        return std::nullopt;
    }
    ExchangeRateTable table;
    for (const auto& [key, entry] : value.items()) {
        const QString code = QString::fromStdString(key);
        if (code == kDateKey) {
            table.date = exchangeDateOf(entry);
        } else if (const auto rate = exchangeRateOf(entry)) {
            table.rates.insert(code, *rate);
        }
    }
    return table;
}
