/*
 * Chooses how a currency's flag is shown: an image path when the flag is absent or names a .png,
 * otherwise an emoji computed from its first two letters.
 */
#include "app/utils/currency/currency_utils.h"

namespace {

// U+1F1E6 (regional indicator A) minus 'A'.
constexpr char32_t kRegionalIndicatorOffset = 127397;

}  // namespace

QString CurrencyUtils::currencyToEmoji(const Currency& currency) {
    const QString flag = currency.flag().value_or(QString());
    // An absent flag, read as empty text, also ends here, and both at() calls below stay in range.
    if (flag.size() < 2) {
        return {};
    }
    char32_t symbols[2];
    for (int i = 0; i < 2; ++i) {
        const QChar letter = flag.at(i);
        // Only A to Z have regional indicators; anything else would make an unprintable pair.
        if (letter < QLatin1Char('A') || letter > QLatin1Char('Z')) {
            return {};
        }
        // 'C' is 67, and 67 + 127397 = 127464, which is U+1F1E8, the regional indicator C.
        symbols[i] = letter.unicode() + kRegionalIndicatorOffset;
    }
    return QString::fromUcs4(symbols, 2);
}

CurrencyFlag CurrencyUtils::flagOf(const Currency& currency) {
    if (!currency.flag()) {
        return {.imageAsset = imagePath(QStringLiteral("no_flag.png"))};
    }
    if (CurrencyExtension::isFlagImage(currency)) {
        return {.imageAsset = imagePath(*currency.flag())};
    }
    return {.emoji = currencyToEmoji(currency)};
}

QString CurrencyUtils::imagePath(const QString& name) {
    return QStringLiteral("assets/images/") + name;
}
