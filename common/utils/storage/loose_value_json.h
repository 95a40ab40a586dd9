#pragma once

#include <QVariant>

#include <nlohmann/json.hpp>

// A loose value as JSON (the reverse of looseValueFromJson): maps and hashes become objects, lists
// arrays, integers and reals numbers; another value becomes its text form, or null when it has none.
nlohmann::ordered_json looseValueToJson(const QVariant& value);
