/*
 * Reads the currency table's JSON text into a list in table order and a hash from upper-case code
 * to list position, which the lookups then share. Country rows are indexed first, because a
 * currency without a Chinese short name borrows one from them. A standard exception during the
 * read leaves the service empty, so lookups find nothing.
 */
#include "app/utils/currency/currency_service.h"

#include "common/utils/logger/log.h"

#include <QFile>

#include <exception>

namespace {

using Json = nlohmann::ordered_json;

const char* const kTableResource = ":/app/utils/currency/currency_table.json";

// "CODE-NUMBER", the key by which a currency row finds its country rows.
QString countryKey(const Json& row) {
    // Code "USD" with number 840 gives "USD-840". A missing or mistyped field throws here, and
    // fromTableText catches it.
    const Json& code = row.at("code");
    const Json& number = row.at("number");
    return (QString::fromStdString(code.get<std::string>()) + QChar('-') + QString::number(number.get<qint64>()))
        .toUpper();
}

bool hasText(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string();
}

}  // namespace

const CurrencyService& CurrencyService::instance() {
    static const CurrencyService service = fromTableText(tableText());
    return service;
}

QByteArray CurrencyService::tableText() {
    QFile file(QString::fromLatin1(kTableResource));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("CurrencyService: the currency table is not compiled in"));
        return {};
    }
    return file.readAll();
}

CurrencyService CurrencyService::fromTableText(const QByteArray& text) {
    CurrencyService service;
    try {
        const Json table = Json::parse(text.constData(), text.constData() + text.size());
        // The last country row of a key wins.
        QHash<QString, const Json*> countries;
        // The hash keeps pointers into table, so table must stay alive and unchanged until the
        // currency loop ends.
        for (const Json& row : table.at("countries")) {
            countries.insert(countryKey(row), &row);
        }
        for (const Json& source : table.at("currencies")) {
            Json row = source;
            // A null code_cn counts as missing too. The country's value is tested the same way,
            // since operator[] on a const object requires the key to exist.
            if (!hasText(row, "code_cn")) {
                const auto country = countries.constFind(countryKey(row));
                if (country != countries.constEnd() && hasText(**country, "code_cn")) {
                    row["code_cn"] = (**country)["code_cn"];
                }
            }
            const Currency currency = Currency::from(row);
            const QString code = currency.code().toUpper();
            // The first row of a code is kept; later ones are logged and skipped.
            if (service._indexByCode.contains(code)) {
                Log::e(QStringLiteral("CurrencyService: currency listed twice: ") + code);
                continue;
            }
            // The size before the append is the new currency's index, so the insert has to come
            // first.
            service._indexByCode.insert(code, service._currencies.size());
            service._currencies.append(currency);
        }
    } catch (const std::exception& error) {
        // The table is constant; a broken one is a defect of the build, not of the user's data.
        Log::e(QStringLiteral("CurrencyService: unreadable currency table: ") + QString::fromUtf8(error.what()));
        // Currencies read before the error are dropped too, list and hash together, so no index
        // outlives its entry.
        service._currencies.clear();
        service._indexByCode.clear();
    }
    return service;
}

std::optional<Currency> CurrencyService::findByCode(const std::optional<QString>& code) const {
    if (!code) {
        return std::nullopt;
    }
    const auto it = _indexByCode.constFind(code->toUpper());
    if (it == _indexByCode.constEnd()) {
        return std::nullopt;
    }
    return _currencies.at(*it);
}

QList<Currency> CurrencyService::getAll() const {
    return _currencies;
}

QList<Currency> CurrencyService::findCurrenciesByCode(const QStringList& codes) const {
    QList<Currency> found;
    for (const QString& code : codes) {
        if (auto currency = findByCode(code)) {
            found.append(*currency);
        }
    }
    return found;
}
