#pragma once

#include <QLatin1StringView>

#include <array>
#include <cstddef>
#include <utility>

// Compiled style names. Each style table is one X-macro list whose first argument is the style's
// name; QB_STYLE_NAMES turns that list into an enum with one value per entry, in table order, and a
// name table beside it. A misspelt style is then a compile error, while the style sheet still gets
// the name as text.
template <typename Enum>
struct StyleNameTable;

#define QB_STYLE_NAME_VALUE(name, ...) name,
#define QB_STYLE_NAME_TEXT(name, ...) #name,
#define QB_STYLE_NAMES(Enum, LIST)                                               \
    enum class Enum { LIST(QB_STYLE_NAME_VALUE) };                               \
    template <>                                                                  \
    struct StyleNameTable<Enum> {                                                \
        static constexpr const char* names[] = {LIST(QB_STYLE_NAME_TEXT)};       \
    };

// The widget properties the application style sheet selects on; a styled widget carries the style's
// name in one of them.
namespace StyleProperty {
inline constexpr const char* textStyle = "textStyle";
inline constexpr const char* layerStyle = "layerStyle";
inline constexpr const char* background = "themeBackground";
inline constexpr const char* fieldDecoration = "fieldDecoration";
}  // namespace StyleProperty

// The name of a style as the style sheet and the widgets' properties carry it.
template <typename Enum>
constexpr QLatin1StringView styleName(Enum value) {
    return QLatin1StringView(StyleNameTable<Enum>::names[std::size_t(value)]);
}

// Every value of a style enum, in table order.
template <typename Enum>
constexpr auto allStyles() {
    constexpr std::size_t count = std::size(StyleNameTable<Enum>::names);
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Enum, count>{Enum(I)...};
    }(std::make_index_sequence<count>());
}
