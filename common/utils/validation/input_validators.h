#pragma once

// Checks of what the user types before it is sent. A validator gives no value when the input is
// accepted, else the message that explains the failure; it shows nothing: the field or screen that
// checked shows the message (as a warning toast, or a plain one for maxCountValidator). Messages
// follow the current language unless given only in Chinese. Lengths count UTF-16 code units.
// Departure: no validator toasts itself, not a toast of its own: the field that checks shows the returned
// message, and a toast from both would tell one refusal twice.

#include "common/utils/money/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A mainland mobile number: trimmed length 11, and the text as typed is 1, then 3-9, then nine digits.
bool checkPhoneNumberValid(const QString& text);
std::optional<QString> phoneNumberValidator(const QString& text);
// 6 to 20 code units.
std::optional<QString> passwordValidator(const QString& text);
bool doPasswordsMatch(const QString& password, const QString& confirm);
// Minimum checked first; either bound may be absent.
std::optional<QString> lengthValidator(const QString& text, std::optional<int> minLength = std::nullopt,
                                       std::optional<int> maxLength = std::nullopt);
// Fails with `message` for a value that isNullOrEmpty.
std::optional<QString> notEmptyValidator(const QVariant& value, const QString& message);
// Fails when the list already holds the value.
std::optional<QString> cantExistValidator(const QVariantList& list, const QVariant& value);
std::optional<QString> cantExistValidator(const QStringList& list, const QString& value);
// Without a minimum anything passes; otherwise a value not below it (NaN passes).
std::optional<QString> rangeValidator(std::optional<double> value, std::optional<double> minValue);
// The same on exact amounts (money): compared and written without a detour through binary doubles.
std::optional<QString> rangeValidator(const std::optional<Decimal>& value, const std::optional<Decimal>& minValue);
// Editable lists hold at most 30 entries: passes while `count` is below that.
std::optional<QString> maxCountValidator(int count);
