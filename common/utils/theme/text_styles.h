/*
 * A single X-macro table feeds everything here. It expands into the TextStyleName enum with its
 * name table and into one reader declaration per row, and the source file expands it again for the
 * reader bodies and the switch in textStyle, so a new row reaches all of them at once. Readers
 * take their colour from the bound AppTheme, or from the light palette while none is bound. The
 * size column is an expression evaluated at each read, which is how a changed scaling factor
 * reaches the article style.
 */
#pragma once

#include "common/utils/theme/scalable_font_size.h"
#include "common/utils/theme/style_names.h"
#include "common/utils/theme/text_style.h"

// A forward declaration is enough because only a pointer is kept here; the source file includes
// the full type to reach its palette.
class AppTheme;

// The named text styles: name, size, weight, palette colour, line height (0 = the font's own).
// Only fs_16_articleContent follows the font scaling factor.
#define QB_TEXT_STYLES(X)                                                          \
    X(f_10_black40, 10, QFont::Normal, c_black40, 0)                               \
    X(f_10_red, 10, QFont::Normal, c_red, 0)                                       \
    X(f_10_blue1, 10, QFont::Normal, c_blue1, 0)                                   \
    X(f_11_black80_table, 11, QFont::Normal, c_black80, 2.2)                       \
    X(f_12_black80, 12, QFont::Normal, c_black80, 0)                               \
    X(f_12_black60, 12, QFont::Normal, c_black60, 0)                               \
    X(f_12_black40, 12, QFont::Normal, c_black40, 0)                               \
    X(f_12_black20, 12, QFont::Normal, c_black20, 0)                               \
    X(f_12_blue1, 12, QFont::Normal, c_blue1, 0)                                   \
    X(f_12_black40_table, 12, QFont::Normal, c_black40, 1.8)                       \
    X(f_12_black80_lh22, 12, QFont::Normal, c_black80, 22.0 / 12)                  \
    X(f_13_black60, 13, QFont::Normal, c_black60, 1.5)                             \
    X(f_14_black80, 14, QFont::Normal, c_black80, 0)                               \
    X(f_14_black60, 14, QFont::Normal, c_black60, 0)                               \
    X(f_14_black20, 14, QFont::Normal, c_black20, 0)                               \
    X(f_14_white, 14, QFont::Normal, c_white, 0)                                   \
    X(f_14_blue1, 14, QFont::Normal, c_blue1, 0)                                   \
    X(f_14_red, 14, QFont::Normal, c_red, 0)                                       \
    X(f_14_black80_lh28, 14, QFont::Normal, c_black80, 2.0)                        \
    X(f_b_14_black80, 14, QFont::Bold, c_black80, 0)                               \
    X(f_15_black80, 15, QFont::Normal, c_black80, 0)                               \
    X(f_15_blue1, 15, QFont::Normal, c_blue1, 0)                                   \
    X(f_b_15_black80, 15, QFont::Bold, c_black80, 0)                               \
    X(f_b_15_red, 15, QFont::Bold, c_red, 0)                                       \
    X(f_17_black80, 17, QFont::Normal, c_black80, 0)                               \
    X(f_17_black60, 17, QFont::Normal, c_black60, 0)                               \
    X(f_17_blue1, 17, QFont::Normal, c_blue1, 0)                                   \
    X(f_b_17_black80, 17, QFont::Bold, c_black80, 0)                               \
    X(f_b_17_red, 17, QFont::Bold, c_red, 0)                                       \
    X(f_b_20_black80, 20, QFont::Bold, c_black80, 0)                               \
    X(fs_16_articleContent, ScalableFontSize::fs_16(), QFont::Normal, c_black80, 1.375)

// Enum values count up in row order and index the name table, so f_10_black40 is 0 and f_10_red is
// 1. Moving a row changes the numbers but keeps each value with its name. Renaming one also
// changes the text that WidgetStyle::setTextStyle writes to a widget.
QB_STYLE_NAMES(TextStyleName, QB_TEXT_STYLES)

// The theme's text-style part. Every read builds a new style whose colour comes from the palette
// in force at that moment.
class TextStyles {
public:
    virtual ~TextStyles() = default;

    // "Microsoft YaHei" on Windows; elsewhere the system's family for Chinese text (Noto Sans CJK SC
    // on Linux), so Chinese and Latin text share one face.
    static const QString& fontFamily();

// Only the name column matters for the declaration. The colour column must name a palette method,
// because the reader's body calls it on the palette.
#define QB_TEXT_STYLE_READER(name, size, weight, colour, lineHeight) TextStyle name() const;
    QB_TEXT_STYLES(QB_TEXT_STYLE_READER)
#undef QB_TEXT_STYLE_READER

    TextStyle textStyle(TextStyleName name) const;

protected:
    // Keeps the bare pointer and takes no ownership, so the theme has to stay alive while styles
    // are read through this object. Binding null brings the readers back to the light palette.
    void _bindTextTheme(const AppTheme* theme) { _theme = theme; }

private:
    const AppTheme* _theme = nullptr;
};
