/*
 * Checks typed input and answers with no value or with a message, whose text is fetched from
 * KitText at the call unless the caller supplies it. The checks share no changing state and can
 * run in any order; what outlives a call is the compiled phone pattern and the list limit.
 */
#include "common/utils/validation/input_validators.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"

#include <QLocale>
#include <QRegularExpression>

#include <fmt/printf.h>

#include <cmath>

namespace {

constexpr int kMaxListCount = 30;

// The shortest text that reads back as the same double, whole numbers with ".0" (0.0, 12.5, 1e+21).
QString doubleText(double value) {
    // 12 becomes "12.0" here. Infinities, NaN, fractions and magnitudes from 1e21 up fall through
    // to the shortest form, so huge values are not written out digit by digit.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e21) {
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

bool checkPhoneNumberValid(const QString& text) {
    // \z, not $: "$" would also match before a trailing newline.
    static const QRegularExpression pattern(QStringLiteral("^1[3456789][0-9]{9}\\z"));
    // Trimming affects only the length test; the pattern sees the text as typed, so a valid number
    // with a leading space is still refused.
    return !text.isNull() && text.trimmed().size() == 11 && pattern.match(text).hasMatch();
}

std::optional<QString> phoneNumberValidator(const QString& text) {
    if (checkPhoneNumberValid(text)) {
        return std::nullopt;
    }
    return KitText::phoneInvalid.text();
}

std::optional<QString> passwordValidator(const QString& text) {
    // Both ends are included: 6 and 20 pass, 5 and 21 fail.
    if (!text.isNull() && text.size() >= 6 && text.size() <= 20) {
        return std::nullopt;
    }
    return KitText::passwordLength.text();
}

bool doPasswordsMatch(const QString& password, const QString& confirm) {
    // Case matters, and Qt treats a null string as equal to an empty one, so two blank inputs
    // match.
    return password == confirm;
}

std::optional<QString> lengthValidator(const QString& text, std::optional<int> minLength,
                                       std::optional<int> maxLength) {
    const auto length = text.size();
    // The violated bound is appended to the message: with limits 2 and 5, one unit reports 2 and
    // six units report 5.
    if (minLength && length < *minLength) {
        return KitText::textTooShort.text() + QString::number(*minLength);
    }
    if (maxLength && length > *maxLength) {
        return KitText::textTooLong.text() + QString::number(*maxLength);
    }
    return std::nullopt;
}

std::optional<QString> notEmptyValidator(const QVariant& value, const QString& message) {
    if (isNullOrEmpty(value)) {
        return message;
    }
    return std::nullopt;
}

std::optional<QString> cantExistValidator(const QVariantList& list, const QVariant& value) {
    // QVariant equality decides, so numbers of different types can match by value, as int 5 and
    // double 5.0 do.
    if (list.contains(value)) {
        return variantText(value) + KitText::alreadyInList.text();
    }
    return std::nullopt;
}

std::optional<QString> cantExistValidator(const QStringList& list, const QString& value) {
    if (list.contains(value)) {
        return value + KitText::alreadyInList.text();
    }
    return std::nullopt;
}

std::optional<QString> rangeValidator(std::optional<double> value, std::optional<double> minValue) {
    // Tested before the value, so a missing value is refused only when there is a minimum to meet.
    if (!minValue) {
        return std::nullopt;
    }
    if (!value) {
        return KitText::notEmpty.text();
    }
    if (*value < *minValue) {
        return KitText::atLeastMinimum.text() + doubleText(*minValue);
    }
    return std::nullopt;
}

std::optional<QString> rangeValidator(const std::optional<Decimal>& value, const std::optional<Decimal>& minValue) {
    if (!minValue) {
        return std::nullopt;
    }
    if (!value) {
        return KitText::notEmpty.text();
    }
    if (*value < *minValue) {
        // As the double form writes it: whole numbers with ".0".
        QString bound = minValue->normalized().toString();
        // "10" becomes "10.0", while "0.5" already has its point and stays as it is.
        if (!bound.contains(QLatin1Char('.'))) {
            bound += QStringLiteral(".0");
        }
        return KitText::atLeastMinimum.text() + bound;
    }
    return std::nullopt;
}

std::optional<QString> maxCountValidator(int count) {
    // 29 passes and 30 fails, so a full list refuses one more entry.
    if (count < kMaxListCount) {
        return std::nullopt;
    }
    // The message is a printf-style pattern that receives the limit as its argument. Both string
    // conversions use UTF-8, so Chinese text survives the round trip.
    const std::string pattern = KitText::maxCount.text().toStdString();
    return QString::fromStdString(fmt::sprintf(pattern, kMaxListCount));
}
