/*
 * Builds short texts whose punctuation, spacing or number units follow the interface language, and
 * tests texts for digits or letters. The language is worked out again on each call that needs it,
 * so a changed setting shows in the next text built, while texts already handed out stay as they
 * were. The bracket helper runs its parts through joinTexts first; like the comma, quote and title
 * helpers it then fills a KitText entry picked by the same Chinese test.
 */
#include "common/utils/locale/locale_texts.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/locale/localization_const.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include <fmt/printf.h>

namespace {

QString currentLanguage() {
    return LocaleUtil::getLocaleName(LocaleUtil::localeConfig());
}

bool chinese() {
    return LocalizationConst::isZH(currentLanguage());
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QString fixed(double value, int fractionDigits) {
    // printf rounding (ties to even on the exact binary value), whatever the process locale.
    std::string text = fmt::sprintf("%.*f", std::max(0, fractionDigits), value);
    // A small negative value can round to nothing but a sign and zeros: -0.001 with 2 digits
    // prints "-0.00" and becomes "0.00", while "-0.01" holds a 1 and keeps its sign.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);  // zero has no sign, however small the value it was rounded from
    }
    return QString::fromStdString(text);
}

struct Unit {
    double size;
    const char* suffix;
    bool usesFracLen;  // the row prints with fracLen instead of the big-unit length
};

}  // namespace

QString joinTexts(const QStringList& texts, const std::optional<QString>& locale) {
    QStringList parts;
    for (const QString& text : texts) {
        if (!text.isEmpty()) {
            parts.append(text);
        }
    }
    const QString language = LocaleUtil::getLocaleName(locale ? *locale : LocaleUtil::localeConfig());
    // This return also covers the empty list, on which first() below must not be called.
    if (parts.size() < 2 || !LocalizationConst::isEN(language)) {
        return parts.join(QString());
    }
    QString joined = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // back() and front() need non-empty texts, which the filter above guarantees. "abc" and
        // "12" give "abc 12", but "12" and "34" give "1234".
        if (isAsciiLetter(joined.back()) || isAsciiLetter(parts[i].front())) {
            joined += QLatin1Char(' ');
        }
        joined += parts[i];
    }
    return joined;
}

QString branketText(const QStringList& texts) {
    const QString joined = joinTexts(texts);
    return KitText::bracketed.in(chinese()).arg(joined);
}

QString preCommaText(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    return KitText::commaBefore.in(chinese()).arg(text);
}

QString quotedText(const QString& text) {
    return KitText::quoted.in(chinese()).arg(text);
}

QString settingTitle(const QString& text) {
    return KitText::settingsOf.in(chinese()).arg(text);
}

QString statisticsTitle(const QString& text) {
    return KitText::statisticsOf.in(chinese()).arg(text);
}

bool isIntText(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool isEnText(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), isAsciiLetter);
}

QString formatNumber(std::optional<double> value, int fracLen, std::optional<int> bigFracLen,
                     const QString& defaultValue) {
    if (!value) {
        return defaultValue;
    }
    const double v = *value;
    const double n = std::round(v);
    // The tolerance absorbs floating-point noise: 2.99995 counts as whole and prints as "3".
    const bool whole = std::abs(v - n) < 0.0001;
    const bool zh = chinese();

    int g = fracLen;
    if (bigFracLen) {
        g = *bigFracLen;
    } else if (zh) {
        // Bigger values get at least this many digits: with fracLen 2, 123456789 takes 3 and
        // prints "1.235亿".
        g = v >= 1e8 ? std::max(fracLen, 3) : v >= 1e4 ? std::max(fracLen, 2) : fracLen;
    } else {
        g = v >= 1e6 ? std::max(fracLen, 2) : fracLen;
    }

    static const Unit zhUnits[] = {{1e12, "兆", false}, {1e8, "亿", false}, {1e4, "万", false}};
    static const Unit enUnits[] = {{1e12, "tn", true}, {1e9, "bn", false}, {1e6, "m", false}, {1e3, "k", false}};
    const auto units = zh ? std::span<const Unit>(zhUnits) : std::span<const Unit>(enUnits);
    // The units run from largest to smallest and the first that fits wins, so a new one must keep
    // that order.
    for (const Unit& unit : units) {
        if (std::abs(v) >= unit.size) {
            // Digits are dropped only if the unit divides the value exactly: in English 2000 gives
            // "2k", 1500 gives "1.50k".
            const int digits = whole && std::fmod(n, unit.size) == 0 ? 0 : (unit.usesFracLen ? fracLen : g);
            return fixed(v / unit.size, digits) + QString::fromUtf8(unit.suffix);
        }
    }
    return fixed(v, whole ? 0 : fracLen);
}
