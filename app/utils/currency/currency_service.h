#pragma once

#include "app/utils/currency/currency.h"

#include <QHash>
#include <QList>

#include <optional>

// The one currency table, keyed by upper-case code. Its owner fills it at start; until then it is
// empty and every lookup gives none.
class CurrencyService {
public:
    static CurrencyService& instance();

    // Replaces the table; entries without a code are left out, a later entry wins over an earlier
    // one with the same code.
    void setCurrencies(const QList<Currency>& currencies);
    // The entry of the code looked up upper-cased; none for null and for an unknown code.
    std::optional<Currency> findByCode(const std::optional<QString>& code) const;
    qsizetype size() const { return _byCode.size(); }

private:
    QHash<QString, Currency> _byCode;
};
