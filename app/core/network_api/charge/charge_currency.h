#pragma once

#include "app/utils/currency/currency.h"
#include "common/utils/data_model/record.h"

#include <QList>

// Money in a currency other than the ledger's: a bare currency choice (only the code) or the
// foreign-currency part of a charge (amount, the typed expression and the exchange rate into the
// ledger's currency, in units of the ledger's currency per unit of this one).
#define CHARGE_CURRENCY_FIELDS(F)  \
    F(QString, code, optional)     \
    F(Money, money, optional)      \
    F(QString, equation, optional) \
    F(Decimal, rate, optional)
QB_RECORD(ChargeCurrency, CHARGE_CURRENCY_FIELDS)

// The yuan, made once; also the currency of a ledger without one of its own.
const ChargeCurrency& chargeCurrencyCNY();
const ChargeCurrency& chargeCurrencyDefaultValue();

// Making currencies and looking codes up in the currency table.
class ChargeCurrencyExtension {
public:
    // CNY, USD, EUR, JPY, GBP in this order, made once.
    static const QList<ChargeCurrency>& favoriteCurrencies();

    // The code upper-cased (null stays null), nothing else set.
    static ChargeCurrency create(const std::optional<QString>& code);
    // None when the currency table does not list the code.
    static std::optional<ChargeCurrency> tryCreate(const std::optional<QString>& code);

    static std::optional<Currency> codeToCurrency(const std::optional<QString>& code);
    // The table's symbol, else the code, else "".
    static QString codeToSymbol(const std::optional<QString>& code);
    // Short display text: the Chinese code in Chinese when listed, else the table's code, else the
    // given code, else "-". `isZh` defaults to the current locale's language.
    static QString codeToText(const std::optional<QString>& code, std::optional<bool> isZh = std::nullopt);
    // The currency's name in the current language; with `total` the name and the Chinese name, the
    // current language's first.
    static QString codeToName(const std::optional<QString>& code, bool total = false);
};

// Readers on a currency record.
class ChatCurrencyExtension {
public:
    static QString toSymbol(const ChargeCurrency& currency);
    static QString toText(const ChargeCurrency& currency, std::optional<bool> isZh = std::nullopt);
    static QString toName(const ChargeCurrency& currency);
    static std::optional<Currency> toCurrency(const ChargeCurrency& currency);
    // "symbol text", or just the symbol when both are the same.
    static QString toSymbolText(const ChargeCurrency& currency, std::optional<bool> isZh = std::nullopt);
    // "text symbol", or just the symbol when both are the same.
    static QString toTextSymbol(const ChargeCurrency& currency);
    // Three lines for the charge detail: the amount, the exchange rate and the expression.
    static QString getCompareText(const ChargeCurrency& currency);
    // "1.000USD = 2.000CNY, 0.500USD = 1.000CNY" against the room's currency; none without a rate
    // (and for a zero rate, which converts nothing).
    static std::optional<QString> getExchangeRateDesc(const ChargeCurrency& currency,
                                                      const ChargeCurrency& roomCurrency);
};
