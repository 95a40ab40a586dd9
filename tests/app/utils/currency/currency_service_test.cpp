/*
 * Checks the currency service against the table file it was built from, and the flag helper
 * against currencies that service returns. The source file is read again at run time and parsed
 * into JSON, and its rows serve as the expected values for what the service's lookups give back.
 * Rows are compared through CurrencyExtension::toJson, so a change in column names, column order
 * or null handling shows up here as well. Exact row counts and literal rows are pinned, which
 * means an edit to the table has to be matched by an edit to these numbers and strings.
 */
#include "app/utils/currency/currency_service.h"
#include "app/utils/currency/currency_utils.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The path comes from a macro that must be defined when the test is built. The file is opened
// without text mode, so line endings reach the comparison untouched. A failed open is recorded but
// does not stop the function; the caller then gets an empty array, which the JSON parser rejects
// with an exception.
QByteArray tableFile() {
    QFile file(QStringLiteral(QB_CURRENCY_TABLE_FILE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << QB_CURRENCY_TABLE_FILE;
    return file.readAll();
}

// Parsing into ordered_json keeps the keys in file order, which the exact dump comparisons of
// country rows depend on. The byte array is held in a local so that the pointer range stays valid
// during the parse.
Json tableJson() {
    const QByteArray text = tableFile();
    return Json::parse(text.constData(), text.constData() + text.size());
}

const CurrencyService& service() {
    return CurrencyService::instance();
}

// Only for columns that hold a string: get<std::string>() throws on null, so nullable columns such
// as name_cn must not go through here.
QString q(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// The lookup result is dereferenced unchecked, so the code must exist in the table. dump() without
// an indent gives one compact line with non-ASCII text left as UTF-8, the form the expected
// literals are written in.
std::string rowOf(const char* code) {
    return CurrencyExtension::toJson(*service().findByCode(QString::fromLatin1(code))).dump();
}

TEST(CurrencyTableTest, CompiledInTableIsTheSourceFile) {
    EXPECT_EQ(CurrencyService::tableText(), tableFile());
}

TEST(CurrencyTableTest, EveryRowIsFoundByLowerAndUpperCode) {
    const Json table = tableJson();
    ASSERT_EQ(table.at("currencies").size(), 115U);
    const QList<Currency> all = service().getAll();
    // Fatal on purpose: the loop below indexes this list once per table row, and a shorter list
    // would be read past its end.
    ASSERT_EQ(all.size(), 115);
    int index = 0;
    for (const Json& row : table.at("currencies")) {
        const QString code = q(row.at("code"));
        SCOPED_TRACE(code.toStdString());
        const auto upper = service().findByCode(code.toUpper());
        const auto lower = service().findByCode(code.toLower());
        ASSERT_TRUE(upper);
        ASSERT_TRUE(lower);
        EXPECT_EQ(*upper, *lower);
        EXPECT_EQ(all.at(index++), *upper);  // table order
        // Every column as the file has it; only a missing short Chinese name may have been filled.
        Json expected = CurrencyExtension::toJson(*upper);
        // Table to service: at() throws if toJson drops a column the file has. A row that spelled
        // out a null code_cn and was then filled would fail here, so rows to be filled must leave
        // the key out.
        for (const auto& [key, value] : row.items()) {
            EXPECT_EQ(expected.at(key), value) << key;
        }
        // Service to table: a column the row leaves out must come back as null rather than as an
        // invented default, code_cn being the one exception.
        for (const auto& [key, value] : expected.items()) {
            if (!row.contains(key)) {
                EXPECT_TRUE(value.is_null() || key == "code_cn") << key;
            }
        }
    }
    EXPECT_EQ(all.first().code(), QStringLiteral("CNY"));
    EXPECT_EQ(all.last().code(), QStringLiteral("ZWL"));
}

TEST(CurrencyTableTest, TellingRowsLetterForLetter) {
    const std::pair<const char*, const char*> rows[] = {
        {"CNY", R"({"code":"CNY","code_cn":"元","name":"China Yuan Renminbi","name_cn":"人民币","symbol":"¥","number":156,"flag":"CNY","decimal_digits":2,"name_plural":"Chinese yuan","symbol_on_left":true,"decimal_separator":".","thousands_separator":",","space_between_amount_and_symbol":false})"},
        {"EUR", R"({"code":"EUR","code_cn":"欧元","name":"Euro","name_cn":null,"symbol":"€","number":978,"flag":"EUR","decimal_digits":2,"name_plural":"Euros","symbol_on_left":false,"decimal_separator":",","thousands_separator":" ","space_between_amount_and_symbol":true})"},
        {"SEK", R"({"code":"SEK","code_cn":"克朗","name":"Sweden Krona","name_cn":"瑞典克朗","symbol":"kr","number":752,"flag":"SEK","decimal_digits":2,"name_plural":"Swedish kronor","symbol_on_left":false,"decimal_separator":",","thousands_separator":".","space_between_amount_and_symbol":true})"},
        {"CHF", R"({"code":"CHF","code_cn":"瑞士法郎","name":"Switzerland Franc","name_cn":null,"symbol":"CHF","number":756,"flag":"CHF","decimal_digits":2,"name_plural":"Swiss francs","symbol_on_left":true,"decimal_separator":".","thousands_separator":"'","space_between_amount_and_symbol":true})"},
        {"AZN", R"({"code":"AZN","code_cn":null,"name":"Azerbaijani Manat","name_cn":null,"symbol":"₼","number":100,"flag":"AZE","decimal_digits":2,"name_plural":"Azerbaijani manats","symbol_on_left":false,"decimal_separator":",","thousands_separator":" ","space_between_amount_and_symbol":true})"},
        {"BHD", R"({"code":"BHD","code_cn":"巴林第纳尔","name":"Bahraini Dinar","name_cn":null,"symbol":"BD","number":48,"flag":"BHD","decimal_digits":3,"name_plural":"Bahraini dinars","symbol_on_left":true,"decimal_separator":".","thousands_separator":",","space_between_amount_and_symbol":true})"},
        {"XAF", R"({"code":"XAF","code_cn":"多哥非洲共同体法郎","name":"Central African CFA franc","name_cn":null,"symbol":"FCFA","number":950,"flag":null,"decimal_digits":2,"name_plural":"Central African CFA francs","symbol_on_left":true,"decimal_separator":".","thousands_separator":",","space_between_amount_and_symbol":false})"},
        {"XOF", R"({"code":"XOF","code_cn":null,"name":"UEMOA CFA franc","name_cn":null,"symbol":"FCFA","number":960,"flag":"no_flag.png","decimal_digits":2,"name_plural":"UEMOA CFA francs","symbol_on_left":true,"decimal_separator":".","thousands_separator":",","space_between_amount_and_symbol":false})"},
        {"ZWL", R"({"code":"ZWL","code_cn":"津巴布韦元","name":"Zimbabwean Dollar","name_cn":null,"symbol":"$ZWL","number":932,"flag":"ZW","decimal_digits":2,"name_plural":"Zimbabwean dollars","symbol_on_left":true,"decimal_separator":",","thousands_separator":" ","space_between_amount_and_symbol":false})"},
    };
    for (const auto& [code, json] : rows) {
        // Compares text, not JSON values, so key order, null versus missing and number formatting
        // all count.
        EXPECT_EQ(rowOf(code), json) << code;
    }
}

TEST(CurrencyTableTest, ChineseShortNamesFilledFromTheCountryRows) {
    const struct {
        const char* code;
        const char* codeCn;  // nullptr: none
    } cases[] = {
        {"GBP", "英磅"},              // the currency row's own name is kept
        {"AED", "阿联酋迪拉姆"},      // filled
        {"MAD", "摩洛哥迪纳姆"},      // the later of two disagreeing country rows wins
        {"CRC", "哥斯达尼家科朗"},
        {"TTD", "特立达与多巴哥元"},
        {"AZN", nullptr},  // its number 100 has no country row; AZN-944 does not count
        {"BYN", nullptr},
        {"XOF", nullptr},  // 960 is the key of XDR
    };
    for (const auto& c : cases) {
        const auto currency = service().findByCode(QString::fromLatin1(c.code));
        ASSERT_TRUE(currency) << c.code;
        // Comparing optionals keeps "no name" apart from an empty name, which would not equal
        // nullopt.
        EXPECT_EQ(currency->codeCn(), c.codeCn ? std::optional(QString::fromUtf8(c.codeCn)) : std::nullopt) << c.code;
    }
    int named = 0;
    for (const Currency& currency : service().getAll()) {
        named += currency.codeCn() ? 1 : 0;
    }
    // 115 rows less 112 named leaves three without a short name: AZN, BYN and XOF, the nullptr
    // cases above.
    EXPECT_EQ(named, 112);  // 31 of their own, 81 filled

    const Json countries = tableJson().at("countries");
    ASSERT_EQ(countries.size(), 264U);
    QStringList keys;
    for (const Json& row : countries) {
        // Country rows are told apart by code and number together, for example "ALL-8" for the
        // first one. The 264 rows share 167 such keys, so 97 of them repeat an earlier key, and
        // that is where a later row can override an earlier name.
        const QString key = q(row.at("code")) + QChar('-') + QString::number(row.at("number").get<int>());
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    EXPECT_EQ(keys.size(), 167);
    EXPECT_EQ(countries.front().dump(), R"({"country":"阿尔巴尼亚","code_cn":"列克","code":"ALL","number":8})");
    EXPECT_EQ(countries.back().dump(), R"({"country":"美国","code_cn":"美元（次日）","code":"USN","number":997})");
}

TEST(CurrencyServiceTest, Lookups) {
    const auto cny = service().findByCode(QStringLiteral("CNY"));
    ASSERT_TRUE(cny);
    EXPECT_EQ(service().findByCode(QStringLiteral("cny")), cny);
    EXPECT_EQ(service().findByCode(QStringLiteral("Cny")), cny);
    EXPECT_FALSE(service().findByCode(QStringLiteral("XYZ")));
    EXPECT_FALSE(service().findByCode(QString()));
    EXPECT_FALSE(service().findByCode(std::nullopt));

    // Emptying the caller's list must not reach the service's own rows.
    QList<Currency> all = service().getAll();
    all.clear();
    EXPECT_EQ(service().getAll().size(), 115);

    QStringList found;
    // Results follow the order of the request, not of the table, where CNY comes first. The
    // unknown XYZ is skipped without leaving a gap, and case is ignored.
    for (const Currency& currency : service().findCurrenciesByCode({"usd", "XYZ", "CNY", "eur"})) {
        found.append(currency.code());
    }
    EXPECT_EQ(found, (QStringList{"USD", "CNY", "EUR"}));
}

TEST(CurrencyUtilsTest, Flags) {
    const auto flagOf = [](const char* code) {
        return CurrencyUtils::flagOf(*service().findByCode(QString::fromLatin1(code)));
    };
    // The emoji is left at its default, so equality also demands that no emoji is set beside the
    // image.
    const CurrencyFlag noFlag{.imageAsset = QStringLiteral("assets/images/no_flag.png")};
    EXPECT_EQ(flagOf("XAF"), noFlag);  // no flag at all
    EXPECT_EQ(flagOf("XOF"), noFlag);  // the flag names the image
    EXPECT_EQ(flagOf("ALL").emoji, QStringLiteral("🇦🇱"));  // "ALB": the first two letters
    EXPECT_EQ(flagOf("CNY").emoji, QStringLiteral("🇨🇳"));
    EXPECT_EQ(flagOf("EUR").emoji, QStringLiteral("🇪🇺"));
    EXPECT_FALSE(flagOf("EUR").imageAsset);
    for (const Currency& currency : service().getAll()) {
        const CurrencyFlag flag = CurrencyUtils::flagOf(currency);
        // An emoji flag is two regional indicator symbols. Each lies outside the Basic
        // Multilingual Plane and takes two UTF-16 units, hence a QString size of 4.
        EXPECT_TRUE(flag.imageAsset || flag.emoji.size() == 4) << currency.code().toStdString();
    }
    nlohmann::ordered_json row = CurrencyExtension::toJson(*service().findByCode(QStringLiteral("usd")));
    // Flag letters, unlike currency codes, are case sensitive: "us" gives an empty string instead
    // of being raised to "US". The row is altered as JSON and read back through Currency::from.
    row["flag"] = "us";
    const Currency lowerCase = Currency::from(row);
    EXPECT_EQ(CurrencyUtils::currencyToEmoji(lowerCase), QString());
}

}  // namespace
