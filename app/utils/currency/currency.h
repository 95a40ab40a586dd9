#pragma once

#include "common/utils/data_model/record.h"

#include <QString>

#include <nlohmann/json.hpp>

// One currency of the built-in table, read from one row of app/utils/currency/currency_table.json.
// The application reads the code, the names, the symbol and the flag; the other columns travel with
// it (toJson).
#define CURRENCY_FIELDS(F)                                                                 \
    F(QString, code, required)                   /* ISO 4217 letter code, upper case */    \
    F(QString, codeCn, optional, jsonKey("code_cn"))  /* short Chinese name, "美元" */       \
    F(QString, name, required)                   /* English name */                        \
    F(QString, nameCn, optional, jsonKey("name_cn"))  /* longer Chinese name */             \
    F(QString, symbol, required)                 /* "$", "¥", "kr" */                      \
    F(QString, flag, optional)  /* a code whose first two letters name a country, or a .png */ \
    F(qint64, decimalDigits, required, jsonKey("decimal_digits"))                          \
    F(qint64, number, required)                  /* ISO 4217 numeric code */               \
    F(QString, namePlural, required, jsonKey("name_plural"))                               \
    F(QString, thousandsSeparator, required, jsonKey("thousands_separator"))               \
    F(QString, decimalSeparator, required, jsonKey("decimal_separator"))                   \
    F(bool, spaceBetweenAmountAndSymbol, required, jsonKey("space_between_amount_and_symbol")) \
    F(bool, symbolOnLeft, required, jsonKey("symbol_on_left"))
QB_RECORD(CurrencyTableRow, CURRENCY_FIELDS)

// A currency of the table. It is made from its row with Currency::from only; the rows are
// constant, so a missing required key is a defect of the table and throws.
class Currency : public CurrencyTableRow {
public:
    static Currency from(const nlohmann::ordered_json& row);

private:
    explicit Currency(CurrencyTableRow row) : CurrencyTableRow(std::move(row)) {}
    using CurrencyTableRow::fromCache;
    using CurrencyTableRow::fromJson;
    using CurrencyTableRow::fromJsonText;
    using CurrencyTableRow::fromMap;
    using CurrencyTableRow::fromReader;
};

class CurrencyExtension {
public:
    // All thirteen columns in the order code, code_cn, name, name_cn, symbol, number, flag,
    // decimal_digits, name_plural, symbol_on_left, decimal_separator, thousands_separator,
    // space_between_amount_and_symbol; an absent optional column is written as null.
    static nlohmann::ordered_json toJson(const Currency& currency);
    // The flag names an image file (ends with ".png", case-sensitive).
    static bool isFlagImage(const Currency& currency);
};
