#pragma once

// Enumeration lookup by index or by name.
//
// An enumeration gets its name table once, right after its declaration, at global scope:
//
//     enum class ChargeKind { none, income, expense };
//     QB_ENUM_NAMES(ChargeKind, none, income, expense)
//
// List every value in declaration order (the position is the index that `enumParse` accepts and that
// travels as an integer). A value whose name is a C++ keyword is declared with a trailing underscore
// (`delete_`, `export_`); its text name drops the underscore ("delete").
//
//     enumName(ChargeKind::income)                     "income"
//     enumText(ChargeKind::income)                     "ChargeKind.income"  (the value's text form)
//     enumToString(ChargeKind::income)                 "income"
//     enumFromString<ChargeKind>("x.income")           ChargeKind::income ("income" and
//                                                      "ChargeKind.income" too)
//     enumParse<ChargeKind>(QVariant("1"))             ChargeKind::income (index, else name)
//     nextEnum(ChargeKind::expense)                    ChargeKind::none
//     EnumNames<ChargeKind>::values()                  every value, in order
//
// The general forms take any list of values plus a function giving a value's text form
// ("Type.name"), so enumeration-like classes (values with fields of their own) use the same lookup.

#include "common/utils/convert/value_convert.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

template <typename E>
struct EnumNames;  // specialised by QB_ENUM_NAMES

namespace enum_lookup_detail {
// Splits a stringised value list ("a, b, delete_") into names ("a", "b", "delete").
QStringList splitNames(const char* list);
}  // namespace enum_lookup_detail

#define QB_ENUM_NAMES(E, ...)                                                          \
    template <>                                                                        \
    struct EnumNames<E> {                                                              \
        static constexpr const char* typeName = #E;                                    \
        static const std::vector<E>& values() {                                        \
            static const std::vector<E> list = [] {                                    \
                using enum E;                                                          \
                return std::vector<E>{__VA_ARGS__};                                    \
            }();                                                                       \
            return list;                                                               \
        }                                                                              \
        static const QStringList& names() {                                           \
            static const QStringList list = enum_lookup_detail::splitNames(#__VA_ARGS__); \
            return list;                                                               \
        }                                                                              \
    };

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::values();
    EnumNames<E>::names();
};

// The value's name ("income"); its number when the value is not in the table.
template <NamedEnum E>
QString enumName(E value) {
    const auto& values = EnumNames<E>::values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) {
            return EnumNames<E>::names().at(static_cast<qsizetype>(i));
        }
    }
    return QString::number(static_cast<long long>(value));
}

// The value's text form: the enumeration's name, a dot and the value's name ("ChargeKind.income").
template <NamedEnum E>
QString enumText(E value) {
    return QString::fromLatin1(EnumNames<E>::typeName) + QChar('.') + enumName(value);
}

// The piece of a text form after its first dot, up to the next dot; the whole text without a dot.
inline QString enumToString(const QString& textForm) {
    const qsizetype dot = textForm.indexOf(QChar('.'));
    if (dot < 0) {
        return textForm;
    }
    const qsizetype next = textForm.indexOf(QChar('.'), dot + 1);
    return textForm.mid(dot + 1, next < 0 ? -1 : next - dot - 1);
}

template <NamedEnum E>
QString enumToString(E value) {
    return enumToString(enumText(value));
}

// The first value whose name equals the text after its first dot or the whole text, or whose text
// form equals the whole text. Empty for a null text or no match.
template <typename Range, typename TextOf>
auto enumFromString(const Range& values, const QString& text, TextOf textOf)
    -> std::optional<std::ranges::range_value_t<Range>> {
    if (text.isNull()) {
        return std::nullopt;
    }
    const qsizetype dot = text.indexOf(QChar('.'));
    const QString afterDot = dot < 0 ? text : text.mid(dot + 1);
    for (const auto& value : values) {
        const QString form = textOf(value);
        const QString name = enumToString(form);
        if (name == afterDot || name == text || form == text) {
            return value;
        }
    }
    return std::nullopt;
}

template <NamedEnum E>
std::optional<E> enumFromString(const QString& text) {
    return enumFromString(EnumNames<E>::values(), text, [](E v) { return enumText(v); });
}

// Null for null; the value at the index when the value reads as a valid index; otherwise by name.
template <typename Range, typename TextOf>
auto enumParse(const Range& values, const QVariant& value, TextOf textOf)
    -> std::optional<std::ranges::range_value_t<Range>> {
    if (isNullVariant(value)) {
        return std::nullopt;
    }
    if (const auto index = toInt(value)) {
        const auto size = static_cast<qint64>(std::ranges::distance(values));
        if (*index >= 0 && *index < size) {
            return *std::ranges::next(std::ranges::begin(values), *index);
        }
    }
    return enumFromString(values, variantText(value), textOf);
}

template <NamedEnum E>
std::optional<E> enumParse(const QVariant& value) {
    return enumParse(EnumNames<E>::values(), value, [](E v) { return enumText(v); });
}

// The value after `value` in `values`, the first after the last; the first when `value` is not listed.
// `values` must not be empty.
template <typename Range, typename T>
auto nextEnum(const Range& values, const T& value) -> std::ranges::range_value_t<Range> {
    Q_ASSERT(!std::ranges::empty(values));
    auto it = std::ranges::find(values, value);
    if (it == std::ranges::end(values) || std::ranges::next(it) == std::ranges::end(values)) {
        return *std::ranges::begin(values);
    }
    return *std::ranges::next(it);
}

template <NamedEnum E>
E nextEnum(E value) {
    return nextEnum(EnumNames<E>::values(), value);
}

// What each constant of an enumeration stands for, listed once as a table instead of a `switch`:
//
//     static const EnumTable<ChargeKind, QString (*)()> texts{
//         {ChargeKind::income, [] { return S::income(); }},
//         {ChargeKind::expense, [] { return S::expense(); }},
//     };
//     if (const auto* text = texts.find(kind)) { return (*text)(); }
//
// Constants left out have no entry.
template <typename E, typename T>
    requires std::is_enum_v<E>
class EnumTable {
public:
    EnumTable(std::initializer_list<std::pair<E, T>> entries) : _entries(entries) {}

    // The entry of `key`, nullptr when the table has none.
    const T* find(E key) const {
        for (const auto& [constant, value] : _entries) {
            if (constant == key) {
                return &value;
            }
        }
        return nullptr;
    }
    T value(E key, T fallback) const {
        const T* entry = find(key);
        return entry ? *entry : fallback;
    }

private:
    std::vector<std::pair<E, T>> _entries;
};

class FirstWhereOrElseExtension {
public:
    // The first element for which `test` is true, else empty.
    template <typename Range, typename Test>
    static auto firstWhereOrElseNullable(const Range& items, Test test)
        -> std::optional<std::ranges::range_value_t<Range>> {
        for (const auto& item : items) {
            if (test(item)) {
                return item;
            }
        }
        return std::nullopt;
    }
};
