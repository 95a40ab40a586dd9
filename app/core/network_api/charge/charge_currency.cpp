/*
 * Makes currency records from codes and turns them into symbols, short texts, names and
 * exchange-rate lines. Every lookup runs through codeToCurrency into the currency service, and the
 * readers on a record hand its code to the functions that work on bare codes. A code the table
 * doesn't list is not an error: the text functions show the code itself.
 */
#include "app/core/network_api/charge/charge_currency.h"

#include "app/core/network_api/charge/chat_enums.h"
#include "app/generated/l10n.h"
#include "app/utils/currency/currency_service.h"
#include "common/utils/locale/locale_util.h"

QB_RECORD_IMPL(ChargeCurrency, CHARGE_CURRENCY_FIELDS)

namespace {

bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

}  // namespace

const ChargeCurrency& chargeCurrencyCNY() {
    // Built on the first call and kept, so callers may hold on to the reference.
    static const ChargeCurrency cny = ChargeCurrencyExtension::create(QStringLiteral("CNY"));
    return cny;
}

const ChargeCurrency& chargeCurrencyDefaultValue() {
    return chargeCurrencyCNY();
}

const QList<ChargeCurrency>& ChargeCurrencyExtension::favoriteCurrencies() {
    static const QList<ChargeCurrency> favorites = [] {
        QList<ChargeCurrency> list;
        for (const char* code : {"CNY", "USD", "EUR", "JPY", "GBP"}) {
            list.append(create(QString::fromLatin1(code)));
        }
        return list;
    }();
    return favorites;
}

ChargeCurrency ChargeCurrencyExtension::create(const std::optional<QString>& code) {
    return ChargeCurrency([&](ChargeCurrencyBuilder& b) {
        if (code) {
            // "usd" becomes "USD". The table is not asked, so any text is accepted here; tryCreate
            // is the variant that checks.
            b.code() = code->toUpper();
        }
    });
}

std::optional<ChargeCurrency> ChargeCurrencyExtension::tryCreate(const std::optional<QString>& code) {
    if (!codeToCurrency(code)) {
        return std::nullopt;
    }
    return create(code);
}

std::optional<Currency> ChargeCurrencyExtension::codeToCurrency(const std::optional<QString>& code) {
    return CurrencyService::instance().findByCode(code);
}

// An unlisted code "XYZ" comes back as "XYZ", which toSymbolText and toTextSymbol rely on to avoid
// showing it twice.
QString ChargeCurrencyExtension::codeToSymbol(const std::optional<QString>& code) {
    if (const auto currency = codeToCurrency(code)) {
        return currency->symbol();
    }
    return code.value_or(QString());
}

QString ChargeCurrencyExtension::codeToText(const std::optional<QString>& code, std::optional<bool> isZh) {
    const bool zh = isZh.value_or(LocaleUtil::isZH());
    if (const auto currency = codeToCurrency(code)) {
        if (zh && currency->codeCn()) {
            return *currency->codeCn();
        }
        return currency->code();
    }
    // The dash is for a null code only; an empty code stays empty.
    return code.value_or(QStringLiteral("-"));
}

QString ChargeCurrencyExtension::codeToName(const std::optional<QString>& code, bool total) {
    // Unlike codeToText, null and empty are treated alike and give no dash.
    if (!hasText(code)) {
        return {};
    }
    const bool zh = LocaleUtil::isZH();
    const auto currency = codeToCurrency(code);
    if (!currency) {
        return *code;
    }
    // The Chinese code stands in for a missing Chinese name; with neither, the table's plain name
    // is used even in Chinese.
    const std::optional<QString> chinese = currency->nameCn() ? currency->nameCn() : currency->codeCn();
    const QString& name = currency->name();
    if (!total) {
        return zh && chinese ? *chinese : name;
    }
    if (!chinese) {
        return name;
    }
    // With the names "Dollar" and "美元" this gives "美元 Dollar" in Chinese and "Dollar 美元"
    // otherwise.
    return zh ? *chinese + QChar(' ') + name : name + QChar(' ') + *chinese;
}

QString ChatCurrencyExtension::toSymbol(const ChargeCurrency& currency) {
    return ChargeCurrencyExtension::codeToSymbol(currency.code());
}

QString ChatCurrencyExtension::toText(const ChargeCurrency& currency, std::optional<bool> isZh) {
    return ChargeCurrencyExtension::codeToText(currency.code(), isZh);
}

QString ChatCurrencyExtension::toName(const ChargeCurrency& currency) {
    return ChargeCurrencyExtension::codeToName(currency.code());
}

std::optional<Currency> ChatCurrencyExtension::toCurrency(const ChargeCurrency& currency) {
    return ChargeCurrencyExtension::codeToCurrency(currency.code());
}

QString ChatCurrencyExtension::toSymbolText(const ChargeCurrency& currency, std::optional<bool> isZh) {
    const QString symbol = toSymbol(currency);
    const QString text = toText(currency, isZh);
    // An unlisted code is both its own symbol and its own text, so it appears once.
    return symbol == text ? symbol : symbol + QChar(' ') + text;
}

QString ChatCurrencyExtension::toTextSymbol(const ChargeCurrency& currency) {
    const QString symbol = toSymbol(currency);
    const QString text = toText(currency);
    return symbol == text ? symbol : text + QChar(' ') + symbol;
}

QString ChatCurrencyExtension::getCompareText(const ChargeCurrency& currency) {
    const QString amount = currency.code().value_or(QString()) + QChar(' ') +
                           ChargeKindExtension::formatMoneyFullText(ChargeKind::none, currency.money(),
                                                                    {.currency = currency, .withSign = false});
    const QString label = S::current()->exchangeRate();
    // A missing rate is shown as 1.000, whereas getExchangeRateDesc gives no line at all for it.
    const QString rate = label + QChar(':') + currency.rate().value_or(Decimal(1)).toFixed(3);
    // Without an expression the line ends after the label.
    const QString expression = S::current()->chargeExpression() + QChar(':') + currency.equation().value_or(QString());
    return amount + QStringLiteral("\r\n") + rate + QStringLiteral("\r\n") + expression;
}

std::optional<QString> ChatCurrencyExtension::getExchangeRateDesc(const ChargeCurrency& currency,
                                                                  const ChargeCurrency& roomCurrency) {
    if (!currency.rate()) {
        return std::nullopt;
    }
    const Decimal& rate = *currency.rate();
    // The inverse is limited to three places, so a rate of 8 gives 0.125 exactly but a rate of 3
    // gives 0.333.
    const auto inverse = Decimal(1).divided(rate, 3);
    if (!inverse) {
        return std::nullopt;
    }
    const QString code = ChargeCurrencyExtension::codeToText(currency.code());
    const QString room = toText(roomCurrency);
    // All four texts go into one arg call, which fills the places in a single pass; chained calls
    // could replace a "%1" that came in with a text.
    return QStringLiteral("1.000%1 = %2%3, %4%1 = 1.000%3").arg(code, rate.toFixed(3), room, inverse->toFixed(3));
}
