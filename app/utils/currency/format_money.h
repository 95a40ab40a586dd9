#pragma once

#include "common/utils/money/money.h"

#include <QString>
#include <QVariant>

// The amount written with the pattern "#,##0.00": thousands grouped by commas, two decimals rounded
// half away from zero ("1,234.57" for 1234.565); an amount that rounds to zero is "0.00", never
// "-0.00". Every value has a text: this never throws.
QString formatMoney(const Money& value);
// The value (or `defaultValue` when the value is null) read as an exact decimal (toDecimal) and
// formatted as above. When it does not read as a number, a text default is given back as it is, any
// other default formats 0.
QString formatMoney(const QVariant& value, const QVariant& defaultValue = QStringLiteral("-"));
