#pragma once

#include "app/core/theme/app_text_style.h"

#include <QColor>
#include <QString>

#include <cstddef>

class QWidget;

// The application's own colours beside the kit's palette: name, light value, dark value (ARGB).
// The translucent four are white (light) or black (dark) at 95, 90, 70 and 30 per cent, except
// white30, which stays white in both.
#define QB_APP_THEME_COLORS(X)                   \
    X(greenEF, 0xFFEFF8F4, 0xFF9E9E9E)           \
    X(black, 0xFF000000, 0xFFFFFFFF)             \
    X(expenseGreen, 0xFF1BD689, 0xFF1BD689)      \
    X(incomeYellow, 0xFFFFC352, 0xFFFFC352)      \
    X(black06, 0xFF061C00, 0xFFD5D5D5)           \
    X(black06Fixed, 0xFF061C00, 0xFF061C00)      \
    X(black11, 0xFF111111, 0xFFCECECE)           \
    X(black20, 0xFF202020, 0xFFD0D0D0)           \
    X(blueStandard, 0xFF2196F3, 0xFF2196F3)      \
    X(blue, 0xFF6A7595, 0xFF8194A2)              \
    X(green09, 0xFF09B06F, 0xFF21C56F)           \
    X(orange, 0xFFF6AC20, 0xFFFDBD3E)            \
    X(green, 0xFF1BD689, 0xFF19D387)             \
    X(greenDD, 0xFFDDF6EB, 0xFFC3D9D0)           \
    X(gray5A, 0xFF5A5A5A, 0xFF888888)            \
    X(gray99, 0xFF999999, 0xFF666666)            \
    X(gray4C, 0xFF4C4C4C, 0xFF404040)            \
    X(grayC7, 0xFFC7C7C7, 0xFFA7A7A7)            \
    X(grayD8, 0xFFD8D8D8, 0xFF282828)            \
    X(grayED, 0xFFEDEDED, 0xFF111111)            \
    X(grayF6, 0xFFF6F7F9, 0xFF1E1E1E)            \
    X(green95, 0xFF95EC6A, 0xFF2C2C2C)           \
    X(green95Alt, 0xFF95EC6A, 0xFF3EB575)        \
    X(orangeFF, 0xFFFFC352, 0xFFFAC050)          \
    X(red, 0xFFF62323, 0xFFFC534F)               \
    X(white, 0xFFFFFFFF, 0xFF181818)             \
    X(whiteAlt, 0xFFFFFFFF, 0xFF292929)          \
    X(white95, 0xF2FFFFFF, 0xF2000000)           \
    X(white90, 0xE6FFFFFF, 0xE6000000)           \
    X(white70, 0xB3FFFFFF, 0xB3000000)           \
    X(white30, 0x4DFFFFFF, 0x4DFFFFFF)           \
    X(creamFF, 0xFFFFF6E6, 0xFFEDE6D8)           \
    X(grayE5, 0xFFE5E5E5, 0xFF282828)

// The application's named text styles: name, size, scaled by the user's font factor, bold, colour,
// line height in pixels (0: the font's own), strike-through. The prefix f_ is a fixed size, fs_ a
// scaled one; b_ is bold. Two names do not say what they give: f_b_28_black06_deleted is not bold,
// and f_15_greyA5 is gray5A.
#define QB_APP_TEXT_STYLES(X)                                         \
    X(f_10_black06, 10, false, false, black06, 0, false)              \
    X(f_10_blue, 10, false, false, blue, 0, false)                    \
    X(f_11_grey99, 11, false, false, gray99, 0, false)                \
    X(f_11_white, 11, false, false, white, 0, false)                  \
    X(f_12_black06, 12, false, false, black06, 0, false)              \
    X(f_12_blue, 12, false, false, blue, 0, false)                    \
    X(f_12_gray5A, 12, false, false, gray5A, 0, false)                \
    X(f_12_gray99, 12, false, false, gray99, 0, false)                \
    X(f_12_gray99_lh22, 12, false, false, gray99, 22, false)          \
    X(f_12_green, 12, false, false, green09, 0, false)                \
    X(f_13_black06, 13, false, false, black06, 0, false)              \
    X(f_13_blue, 13, false, false, blue, 0, false)                    \
    X(f_13_gray5A, 13, false, false, gray5A, 0, false)                \
    X(f_13_gray99, 13, false, false, gray99, 0, false)                \
    X(f_13_green, 13, false, false, green, 0, false)                  \
    X(f_13_orange, 13, false, false, orange, 0, false)                \
    X(f_13_red, 13, false, false, red, 0, false)                      \
    X(f_13_white, 13, false, false, white, 0, false)                  \
    X(f_14_black06, 14, false, false, black06, 0, false)              \
    X(f_14_gray5A, 14, false, false, gray5A, 0, false)                \
    X(f_14_gray99, 14, false, false, gray99, 0, false)                \
    X(f_14_red, 14, false, false, red, 0, false)                      \
    X(f_15_black06, 15, false, false, black06, 0, false)              \
    X(f_15_green, 15, false, false, green, 0, false)                  \
    X(f_15_greyA5, 15, false, false, gray5A, 0, false)                \
    X(f_16_white, 16, false, false, white, 0, false)                  \
    X(f_17_black11, 17, false, false, black11, 0, false)              \
    X(f_17_grey99, 17, false, false, gray99, 0, false)                \
    X(f_b_14_black06, 14, false, true, black06, 0, false)             \
    X(f_b_15_black06, 15, false, true, black06, 0, false)             \
    X(f_b_15_black06_deleted, 15, false, true, black06, 0, true)      \
    X(f_b_15_green, 15, false, true, green, 0, false)                 \
    X(f_b_15_orange, 15, false, true, orange, 0, false)               \
    X(f_b_28_black06, 28, false, true, black06, 0, false)             \
    X(f_b_28_black06_deleted, 28, false, false, black06, 0, true)     \
    X(f_b_28_orange, 28, false, true, orangeFF, 0, false)             \
    X(fs_12_gray99, 12, true, false, gray99, 0, false)                \
    X(fs_13_black06, 13, true, false, black06, 0, false)              \
    X(fs_13_black06_lh22, 13, true, false, black06, 22, false)        \
    X(fs_13_blue, 13, true, false, blue, 0, false)                    \
    X(fs_13_gray5A, 13, true, false, gray5A, 0, false)                \
    X(fs_14_black06, 14, true, false, black06, 0, false)              \
    X(fs_15_black06, 15, true, false, black06, 0, false)              \
    X(fs_b_15_white, 15, true, true, white, 0, false)

// Something a theme carries beside its own values and can blend towards another of its kind.
class ThemeExtension {
public:
    virtual ~ThemeExtension() = default;
};

class AppThemeExtension;

// The named text styles, read from an AppThemeExtension: each read builds a new style from the
// extension's colours and, for the fs_ styles, the font scaling factor at that moment.
class AppThemeOtherExtenion {
public:
    // "Microsoft YaHei" on Windows; empty elsewhere (the application's default family).
    static QString fontFamily();

#define QB_APP_TEXT_STYLE_READER(name, size, scaled, bold, colour, lineHeight, deleted) AppTextStyle name() const;
    QB_APP_TEXT_STYLES(QB_APP_TEXT_STYLE_READER)
#undef QB_APP_TEXT_STYLE_READER

protected:
    AppThemeOtherExtenion() = default;
    ~AppThemeOtherExtenion() = default;

private:
    AppTextStyle _make(double size, bool scaled, bool bold, const QColor& colour, double lineHeight,
                       bool deleted) const;
};

// The application's colour palette of one brightness. Two instances exist, light and dark; the
// application root's themes carry them, and screens read the one in force with getAppThemeExt.
class AppThemeExtension final : public ThemeExtension, public AppThemeOtherExtenion {
public:
    static const AppThemeExtension& light();
    static const AppThemeExtension& dark();

    bool isDark = false;
#define QB_APP_THEME_COLOR_FIELD(name, lightValue, darkValue) QColor name;
    QB_APP_THEME_COLORS(QB_APP_THEME_COLOR_FIELD)
#undef QB_APP_THEME_COLOR_FIELD

    // Blends towards `other` while the theme animates: itself when `other` is not an
    // AppThemeExtension, else `other`'s isDark and every colour at `t` between the two (each channel
    // a + (b - a) * t, the fraction dropped).
    AppThemeExtension lerp(const ThemeExtension* other, double t) const;

    // Equal to an object of exactly this type with the same isDark and colours.
    bool operator==(const ThemeExtension& other) const;
    bool operator==(const AppThemeExtension& other) const { return *this == static_cast<const ThemeExtension&>(other); }
    // Combines the type, isDark and the colours in field order.
    std::size_t hash() const;

private:
    AppThemeExtension() = default;
    static AppThemeExtension _make(bool dark);
};

// The extension of the brightness in force (the registered AppTheme's; light without a theme).
const AppThemeExtension& getAppThemeExt(const QWidget* view = nullptr);

// "Microsoft YaHei" on Windows, none (empty) elsewhere.
QString defaultFontFamily();

