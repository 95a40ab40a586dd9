#include "app/utils/currency/currency_service.h"

CurrencyService& CurrencyService::instance() {
    static CurrencyService service;
    return service;
}

void CurrencyService::setCurrencies(const QList<Currency>& currencies) {
    _byCode.clear();
    for (const Currency& currency : currencies) {
        if (currency.code) {
            _byCode.insert(currency.code->toUpper(), currency);
        }
    }
}

std::optional<Currency> CurrencyService::findByCode(const std::optional<QString>& code) const {
    if (!code) {
        return std::nullopt;
    }
    const auto it = _byCode.constFind(code->toUpper());
    if (it == _byCode.constEnd()) {
        return std::nullopt;
    }
    return *it;
}
