#pragma once

#include "app/page/ledger/pickers/search_list_page.h"
#include "app/utils/currency/currency.h"
#include "common/utils/operation/operation_value.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CommonController;
class QLabel;

// One currency: its flag, the code with its Chinese short name, the names, the symbol and (when
// asked) what 100 of it are worth in the base currency. A tap selects it.
class CurrencyExchangeRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString base;
        std::optional<bool> chinese = std::nullopt;  // none: the current language
        bool showExchangeRate = true;
        bool chevron = false;                        // a forward arrow after the symbol
        CommonController* common = nullptr;          // none: the registered one
        int padding = 16;
    };

    CurrencyExchangeRow(Currency currency, std::function<void()> onTap, Options options, QWidget* parent = nullptr);

    const Currency& currency() const { return _currency; }
    // The rate text of `code` against the row's base: "%.3f" of rate(code) / rate(base) x 100, empty
    // when there is no rate table or no rate for the code.
    QString formatExchangeRate(const QString& code) const;

    // The first line: "美元 USD" in Chinese ("AZN" without a short name), "USD 美元" in English.
    static QString titleText(const Currency& currency, bool chinese);
    // The English name, then the Chinese one when there is one.
    static QString subtitleText(const Currency& currency);
    static QString formatExchangeRate(const CommonController* common, const QString& base, const QString& code);
    // The currency's flag: its picture, else its emoji.
    static QWidget* flagView(const Currency& currency, QWidget* parent);

private:
    Currency _currency;
    Options _options;
};

// The currency picker: the favourite currencies on top, then the table without the left-out codes,
// filtered by the search text, and under them the date of the rates while rates show and search is off.
class CurrencyExchangeRatesPage : public SearchListPage {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const Currency& currency)>;

    struct Options {
        QString base;
        QStringList favourites;
        QStringList leaveOut;
        bool searchShown = false;
        bool showExchangeRate = true;
    };

    CurrencyExchangeRatesPage(OnSelect onSelect, Options options, DialogCloser closer = {}, QWidget* parent = nullptr);

    QLabel* footerLabel() const { return _footerLabel; }

    // Every currency but those whose code is among `leaveOut` (compared upper-cased).
    static QList<Currency> mainListWithout(const QStringList& leaveOut);
    // The currencies whose English name, code or Chinese names contain the query, in list order; an
    // empty query keeps every one.
    static QList<Currency> filter(const QList<Currency>& currencies, const QString& query);
    // "更新时间: 2024/05/16" / "Updated At: ..."; no date without a rate table or without its date.
    static QString footerText(const CommonController* common);

protected:
    QList<QWidget*> makeFavouriteRows() override;
    QList<QWidget*> makeRows(const QString& query) override;
    void searchStateChanged() override;

private:
    QWidget* _row(const Currency& currency);

    OnSelect _onSelect;
    Options _options;
    QList<Currency> _main;
    QLabel* _footerLabel = nullptr;
};

// Opens the currency picker in the bottom dialog at 0.8 of the window height: the base currency and
// `current` on top. `submit` with the chosen code (upper case), or none when closed otherwise.
QCoro::Task<std::optional<OperationValue<QString>>> showCurrencyExchangeRatesDialog(
    QString base, std::optional<QString> current = std::nullopt, bool showExchangeRate = true);
