#pragma once

// Lenient reads of stored and received JSON: a value of the wrong kind reads as the fallback.

#include <nlohmann/json.hpp>

#include <string>

namespace qbtest {

template <typename T>
T valueOr(const nlohmann::ordered_json& json, const char* key, T fallback) {
    if (!json.is_object() || !json.contains(key) || json[key].is_null()) {
        return fallback;
    }
    try {
        return json[key].get<T>();
    } catch (const std::exception&) {
        return fallback;
    }
}

// A text member, empty when absent or not a text.
inline std::string textOf(const nlohmann::ordered_json& json, const char* key) {
    return json.is_object() && json.contains(key) && json[key].is_string() ? json[key].get<std::string>()
                                                                           : std::string();
}

}  // namespace qbtest
