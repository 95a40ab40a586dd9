#pragma once

#include <QString>
#include <QVariant>

// The value (or `defaultValue` when the value is null) read as a real number and written with the
// pattern "#,##0.00": thousands grouped by commas, two decimals. When it does not read as a number,
// a text default is given back as it is, any other default formats 0.
QString formatMoney(const QVariant& value, const QVariant& defaultValue = QStringLiteral("-"));
