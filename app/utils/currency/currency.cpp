/*
 * Makes a currency from a JSON table row, writes one back as JSON, and tells by the flag's text
 * whether it names an image.
 */
#include "app/utils/currency/currency.h"

QB_RECORD_IMPL(CurrencyTableRow, CURRENCY_FIELDS)

Currency Currency::from(const nlohmann::ordered_json& row) {
    return Currency(CurrencyTableRow::fromMap(row));
}

nlohmann::ordered_json CurrencyExtension::toJson(const Currency& currency) {
    return currency.toSubsetMap({"code", "code_cn", "name", "name_cn", "symbol", "number", "flag", "decimal_digits",
                                 "name_plural", "symbol_on_left", "decimal_separator", "thousands_separator",
                                 "space_between_amount_and_symbol"},
                                AbsentFields::asNull);
}

bool CurrencyExtension::isFlagImage(const Currency& currency) {
    // The flag is optional, so a currency without one gives false.
    return currency.flag() && currency.flag()->endsWith(QStringLiteral(".png"));
}
