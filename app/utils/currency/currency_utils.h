#pragma once

#include "app/utils/currency/currency.h"

#include <QString>

#include <optional>

// How a currency's flag is drawn: an image asset, or the flag emoji of a country.
struct CurrencyFlag {
    static constexpr int kImageWidth = 27;
    static constexpr int kEmojiPixelSize = 25;

    std::optional<QString> imageAsset{};  // "assets/images/no_flag.png"
    QString emoji{};                      // used when there is no image

    bool operator==(const CurrencyFlag&) const = default;
};

class CurrencyUtils {
public:
    // The flag emoji of the first two letters of the flag ("CNY" gives the flag of China): each
    // letter moved to its regional-indicator symbol. Empty when the currency has no flag or the
    // flag does not start with two letters A to Z.
    static QString currencyToEmoji(const Currency& currency);
    // No flag: the no-flag image; an image flag: that image; otherwise the emoji.
    static CurrencyFlag flagOf(const Currency& currency);
    // "assets/images/" followed by `name`.
    static QString imagePath(const QString& name);
};
