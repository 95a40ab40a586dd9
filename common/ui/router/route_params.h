#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/convert/value_convert.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// Readers of the current route's parameters. The current route is the top page of the main page
// stack (overlay pages above it do not count).

// The raw value of `name`: the query parameter when the query holds the name (even with an empty
// value), else the entry of the arguments when they are a map, else null.
QVariant getParamValue(const QString& name);

// `getParamValue` converted to `kind` (null stays null).
QVariant getParam(const QString& name, ValueKind kind = ValueKind::unspecified);

// As an integer; 0 when missing or not a number.
qint64 routeIntParam(const QString& name);
// As a flag; `defaultValue` when missing or unreadable.
bool routeBoolParam(const QString& name, bool defaultValue = false);

// Parsed into one of `values` (an index within the list, else a value's name); empty when nothing
// matches.
template <NamedEnum E>
std::optional<E> routeEnumParam(const QString& name, const std::vector<E>& values = EnumNames<E>::values()) {
    return enumParse(values, getParamValue(name), [](E v) { return enumText(v); });
}

// The entry `name` of the current route's arguments when they are a map holding it; else null.
QVariant getArguments(const QString& name);
