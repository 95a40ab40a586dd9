#include "common/utils/validation/input_validators.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/locale/locale_messages.h"

#include <QLocale>
#include <QRegularExpression>

#include <fmt/printf.h>

#include <cmath>

namespace {

constexpr int kMaxListCount = 30;

QString byLanguage(const char* zh, const char* en) {
    return LocaleMessages::isCurrentZh() ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

// The shortest text that reads back as the same double, whole numbers with ".0" (0.0, 12.5, 1e+21).
QString doubleText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e21) {
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

bool checkPhoneNumberValid(const QString& text) {
    // \z, not $: "$" would also match before a trailing newline.
    static const QRegularExpression pattern(QStringLiteral("^1[3456789][0-9]{9}\\z"));
    return !text.isNull() && text.trimmed().size() == 11 && pattern.match(text).hasMatch();
}

std::optional<QString> phoneNumberValidator(const QString& text) {
    if (checkPhoneNumberValid(text)) {
        return std::nullopt;
    }
    return byLanguage("请输入正确的手机号码", "Please input correct phone number.");
}

std::optional<QString> passwordValidator(const QString& text) {
    if (!text.isNull() && text.size() >= 6 && text.size() <= 20) {
        return std::nullopt;
    }
    return byLanguage("密码长度在6到20位!", "Password length in 6 to 20 digits!");
}

bool doPasswordsMatch(const QString& password, const QString& confirm) {
    return password == confirm;
}

std::optional<QString> lengthValidator(const QString& text, std::optional<int> minLength,
                                       std::optional<int> maxLength) {
    const auto length = text.size();
    if (minLength && length < *minLength) {
        return byLanguage("输入文字太短，需不小于", "Text too short. Must longer than ") + QString::number(*minLength);
    }
    if (maxLength && length > *maxLength) {
        return byLanguage("输入文字太长，需不超过", "Text too long. No more than ") + QString::number(*maxLength);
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
    if (list.contains(value)) {
        return variantText(value) + QStringLiteral("已存在于列表中");
    }
    return std::nullopt;
}

std::optional<QString> cantExistValidator(const QStringList& list, const QString& value) {
    if (list.contains(value)) {
        return value + QStringLiteral("已存在于列表中");
    }
    return std::nullopt;
}

std::optional<QString> rangeValidator(std::optional<double> value, std::optional<double> minValue) {
    if (!minValue) {
        return std::nullopt;
    }
    if (!value) {
        return QStringLiteral("不允许为空");
    }
    if (*value < *minValue) {
        return QStringLiteral("必须大于") + QStringLiteral("等于") + QStringLiteral("最小值") + doubleText(*minValue);
    }
    return std::nullopt;
}

std::optional<QString> maxCountValidator(int count) {
    if (count < kMaxListCount) {
        return std::nullopt;
    }
    const char* pattern = LocaleMessages::isCurrentZh() ? "最大数量为%d个。" : "Max count is %d.";
    return QString::fromStdString(fmt::sprintf(pattern, kMaxListCount));
}
