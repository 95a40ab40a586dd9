#pragma once

#include "common/utils/convert/value_text.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>
#include <type_traits>
#include <vector>

// A run of text with an optional font, and nested runs that inherit it (a child's font fills in
// what it does not set from its parent's).
struct StyledText {
    QString text;
    std::optional<QFont> style;
    std::vector<StyledText> children;
    // The run's colour (its children's too, unless they have their own); the surrounding text's when
    // none. Colours change no size.
    std::optional<QColor> color = std::nullopt;

    bool operator==(const StyledText&) const = default;
};

// Minimum line height for measured text: the strut font's line height, or `height` times its pixel
// size; with `forceStrutHeight` every line takes exactly that height.
struct StrutStyle {
    QFont font;
    std::optional<double> height;
    bool forceStrutHeight = false;
};

// Measuring texts before laying them out.
class TextUtil {
public:
    // A span given without a style is returned as it is; with a style it becomes the only child of a
    // new span with that style.
    static StyledText toStyledText(const StyledText& span, const std::optional<QFont>& style = std::nullopt);
    // Any other value becomes a span of its text form with the style (no text for null).
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, StyledText>)
    static StyledText toStyledText(const T& value, const std::optional<QFont>& style = std::nullopt) {
        if (_isNull(value)) {
            return StyledText{QString(), style, {}};
        }
        return StyledText{valueText(value), style, {}};
    }

    // The size the span takes laid out left to right, unlimited lines, between 0 and `maxWidth`
    // wide (unbounded without it): the longest line's width, capped at `maxWidth`, by the height of
    // all lines wrapped at that width.
    static QSizeF calcStyledTextSize(const StyledText& span, std::optional<double> maxWidth = std::nullopt,
                                     const std::optional<StrutStyle>& strutStyle = std::nullopt);

    // Zero for a null value; otherwise the size of the value's text in `style`.
    template <typename T>
    static QSizeF calcTextSize(const T& value, const QFont& style, std::optional<double> maxWidth = std::nullopt) {
        if (_isNull(value)) {
            return {0, 0};
        }
        return calcStyledTextSize(toStyledText(value, style), maxWidth);
    }

private:
    template <typename T>
    static bool _isNull(const T& value) {
        if constexpr (std::is_same_v<T, QVariant>) {
            return isNullVariant(value);
        } else if constexpr (requires { value.has_value(); }) {
            return !value.has_value();
        } else if constexpr (std::is_same_v<T, QString>) {
            return value.isNull();
        } else {
            return false;
        }
    }
};
