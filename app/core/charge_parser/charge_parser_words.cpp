/*
 * Supplies the texts the sentence parser matches against, as lists whose order settles which word
 * wins. The lists of fixed words and the currency names are built on the first call and shared by
 * reference from then on. Kind and time words are built anew on each call, because they mix fixed
 * words with texts of the current message set.
 */
#include "app/core/charge_parser/charge_parser_words.h"

#include "app/core/network_api/charge/charge_currency.h"
#include "app/generated/l10n.h"

const QStringList& ChargeParserWords::punctuations() {
    static const QStringList marks{QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("？"),
                                   QStringLiteral("！")};
    return marks;
}

const QStringList& ChargeParserWords::triggers() {
    static const QStringList words{QStringLiteral("记账"), QStringLiteral("记录"), QStringLiteral("帮我记一下"),
                                   QStringLiteral("帮我记一笔"), QStringLiteral("记一笔")};
    return words;
}

const QStringList& ChargeParserWords::summaries() {
    static const QStringList words{QStringLiteral("合计"), QStringLiteral("总计"), QStringLiteral("总共"),
                                   QStringLiteral("共")};
    return words;
}

// Returned by value: a caller that keeps the list keeps the words of the language in force at the
// call.
QList<std::pair<ChargeKind, QStringList>> ChargeParserWords::kindWords() {
    const auto catalogue = S::current();
    return {
        {ChargeKind::expense,
         {QStringLiteral("支出"), QStringLiteral("付款"), QStringLiteral("支付"), QStringLiteral("花了"),
          QStringLiteral("用了"), QStringLiteral("expense"), catalogue->expense()}},
        {ChargeKind::income,
         {QStringLiteral("收入"), QStringLiteral("收款"), QStringLiteral("收到"), QStringLiteral("income"),
          catalogue->income()}},
    };
}

LongestFirstTable<ChargeTimeKind> ChargeParserWords::timeNames() {
    LongestFirstTable<ChargeTimeKind> table;
    // The time chips' own words first, then the Chinese day words in either language.
    table.add(S::current()->chargeTimeNow(), ChargeTimeKind::now);
    table.add(S::current()->chargeTimeYesterday(), ChargeTimeKind::yestoday);
    table.add(S::current()->chargeTimeBeforeYesterday(), ChargeTimeKind::beforeYestoday);
    table.add(S::current()->chargeTimeCustom(), ChargeTimeKind::custom);
    // A chip text that equals one of these keeps its earlier place and only has its kind written
    // again, so no text stands in the table twice.
    table.add(QStringLiteral("今天"), ChargeTimeKind::now);
    table.add(QStringLiteral("昨天"), ChargeTimeKind::yestoday);
    table.add(QStringLiteral("前天"), ChargeTimeKind::beforeYestoday);
    // Comes last, because sorting clears the positions that add needs to spot a text it already
    // has.
    table.sort();
    return table;
}

const QStringList& ChargeParserWords::currencyNames() {
    static const QStringList names = [] {
        LongestFirstTable<bool> table;
        const QList<ChargeCurrency>& favorites = ChargeCurrencyExtension::favoriteCurrencies();
        for (const ChargeCurrency& currency : favorites) {
            table.add(ChatCurrencyExtension::toText(currency, true), true);
        }
        for (const ChargeCurrency& currency : favorites) {
            table.add(ChatCurrencyExtension::toText(currency, false), true);
        }
        for (const ChargeCurrency& currency : favorites) {
            table.add(ChatCurrencyExtension::toSymbol(currency), true);
        }
        table.add(QStringLiteral("块"), true);
        // Searches take the first name that fits, so a longer name must stand before a shorter one
        // it contains.
        table.sort();
        return table.keys();
    }();
    return names;
}
