#pragma once

#include <QString>

#include <optional>

// One entry of the currency table.
struct Currency {
    std::optional<QString> code{};    // "USD"
    std::optional<QString> codeCn{};  // short Chinese name, "美元"
    std::optional<QString> name{};    // "US Dollar"
    std::optional<QString> nameCn{};  // "美国美元"
    std::optional<QString> symbol{};  // "$"

    bool operator==(const Currency&) const = default;
};
