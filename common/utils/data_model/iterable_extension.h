#pragma once

#include "common/utils/convert/value_convert.h"
#include "common/utils/convert/value_text.h"
#include "common/utils/data_model/immutable_list.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <ranges>
#include <type_traits>

namespace iterable_detail {
// Whether an element counts as null (empty optional, null pointer, null loose value).
template <typename T>
bool isNullElement(const T& value) {
    if constexpr (std::is_same_v<T, QVariant>) {
        return isNullVariant(value);
    } else if constexpr (requires { value.has_value(); }) {
        return !value.has_value();
    } else if constexpr (std::is_pointer_v<T> || requires { value == nullptr; }) {
        return value == nullptr;
    } else {
        return false;
    }
}
}  // namespace iterable_detail

// Operations on sequences.
class IterableExtension {
public:
    // Position of the first element passing `test`; -1 when none does.
    template <typename Range, typename Test>
    static qsizetype tryIndexOfWhere(const Range& items, Test test) {
        qsizetype index = 0;
        for (const auto& item : items) {
            if (test(item)) {
                return index;
            }
            ++index;
        }
        return -1;
    }

    // The first element; empty for an empty sequence.
    template <typename Range>
    static auto tryFirst(const Range& items) -> std::optional<std::ranges::range_value_t<Range>> {
        if (std::ranges::empty(items)) {
            return std::nullopt;
        }
        return *std::ranges::begin(items);
    }

    // A builder of an immutable list holding the elements in order.
    template <typename Range>
    static ListBuilder<std::ranges::range_value_t<Range>> toImmutableListBuilder(const Range& items) {
        ListBuilder<std::ranges::range_value_t<Range>> builder;
        builder.addAll(items);
        return builder;
    }

    // The elements' text forms joined by "\r\n".
    template <typename Range>
    static QString toText(const Range& items) {
        QStringList lines;
        for (const auto& item : items) {
            lines << valueText(item);
        }
        return lines.join(QStringLiteral("\r\n"));
    }
};

class ListExtension {
public:
    // The element at `index`; empty when the index is empty, negative or past the end, or when the
    // element itself is null.
    template <typename List>
    static auto tryGet(const List& list, std::optional<qsizetype> index)
        -> std::optional<std::ranges::range_value_t<List>> {
        if (!index || *index < 0 || *index >= static_cast<qsizetype>(std::ranges::size(list))) {
            return std::nullopt;
        }
        const auto& item = *std::ranges::next(std::ranges::begin(list), *index);
        if (iterable_detail::isNullElement(item)) {
            return std::nullopt;
        }
        return item;
    }
};

class ImmutableListExtension {
public:
    // The element at `index`; empty when the index is negative or past the end.
    template <typename T>
    static std::optional<T> tryGet(const ImmutableList<T>& list, qsizetype index) {
        if (index < 0 || index >= list.size()) {
            return std::nullopt;
        }
        return list.at(index);
    }
};
