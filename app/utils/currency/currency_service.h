#pragma once

#include "app/utils/currency/currency.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The built-in currency table (app/utils/currency/currency_table.json, compiled in as a resource):
// the currencies the application knows, in table order, looked up by code in any case. The
// country rows of the same file only serve to give a currency without a Chinese short name the
// one its ISO 4217 entry has.
class CurrencyService {
public:
    // The shared service, built on first use and kept for the life of the process.
    static const CurrencyService& instance();

    // The currency of the code, compared in upper case; none for none and an unknown code.
    std::optional<Currency> findByCode(const std::optional<QString>& code) const;
    // Every currency in table order; a new list the caller may change.
    QList<Currency> getAll() const;
    // The currencies of the codes that are known, in the order of the codes.
    QList<Currency> findCurrenciesByCode(const QStringList& codes) const;

    // The compiled-in table text: a JSON object with the arrays "currencies" and "countries".
    static QByteArray tableText();

private:
    CurrencyService() = default;
    static CurrencyService fromTableText(const QByteArray& text);

    QList<Currency> _currencies;              // table order
    QHash<QString, qsizetype> _indexByCode;   // upper-case code -> index in _currencies
};
