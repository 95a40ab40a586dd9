/*
 * Turns the colour and text style tables of the header into working code. Each table is expanded
 * here by small macros, so a new colour row reaches construction, blending, comparison and hashing
 * without further edits. Screens get one of two shared palettes from getAppThemeExt and call a
 * style reader on it, which looks up its colour in that palette and passes the row's values to
 * _make.
 */
#include "app/core/theme/app_theme_extension.h"

#include "common/utils/platform_import/platform_util.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/scalable_font_size.h"

#include <QHashFunctions>

#include <functional>
#include <typeinfo>

namespace {

int lerpChannel(int a, int b, double t) {
    const int value = int(a + (b - a) * t);
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

QString defaultFontFamily() {
    return PlatformUtil::isWindows() ? QStringLiteral("Microsoft YaHei") : QString();
}

QString AppThemeOtherExtenion::fontFamily() {
    return defaultFontFamily();
}

AppTextStyle AppThemeOtherExtenion::_make(double size, bool scaled, bool bold, const QColor& colour,
                                          double lineHeight, bool deleted) const {
    AppTextStyle style;
    style.color = colour;
    style.fontSize = scaled ? size * ScalableFontSize::scalingFactorValue() : size;
    style.fontWeight = bold ? QFont::Bold : QFont::Normal;
    if (lineHeight > 0) {
        // Divides by the unscaled size, so the ratio does not depend on the user's font factor: 22
        // over 13 is about 1.69 at any scale. With 0 the style keeps its default height.
        style.height = lineHeight / size;
    }
    style.fontFamily = fontFamily();
    style.lineThrough = deleted;
    return style;
}

// The downcast holds only while AppThemeExtension is the sole class derived from this base.
// `colour` is replaced by a field name from the table.
#define QB_APP_TEXT_STYLE_DEFINE(name, size, scaled, bold, colour, lineHeight, deleted)                 \
    AppTextStyle AppThemeOtherExtenion::name() const {                                                 \
        const auto& ext = static_cast<const AppThemeExtension&>(*this);                                \
        return _make(size, scaled, bold, ext.colour, lineHeight, deleted);                             \
    }
QB_APP_TEXT_STYLES(QB_APP_TEXT_STYLE_DEFINE)
#undef QB_APP_TEXT_STYLE_DEFINE

AppThemeExtension AppThemeExtension::_make(bool dark) {
    AppThemeExtension ext;
    ext.isDark = dark;
// fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb ignores it and would
// make white95 opaque.
#define QB_APP_THEME_COLOR_INIT(name, lightValue, darkValue) \
    ext.name = QColor::fromRgba(dark ? QRgb(darkValue) : QRgb(lightValue));
    QB_APP_THEME_COLORS(QB_APP_THEME_COLOR_INIT)
#undef QB_APP_THEME_COLOR_INIT
    return ext;
}

const AppThemeExtension& AppThemeExtension::light() {
    static const AppThemeExtension ext = _make(false);
    return ext;
}

const AppThemeExtension& AppThemeExtension::dark() {
    static const AppThemeExtension ext = _make(true);
    return ext;
}

AppThemeExtension AppThemeExtension::lerp(const ThemeExtension* other, double t) const {
    // A null `other` also gives null here, so it takes the same way out as a foreign type.
    const auto* to = dynamic_cast<const AppThemeExtension*>(other);
    if (to == nullptr) {
        return *this;
    }
    AppThemeExtension blended;
    // Switches at once, not at the midpoint: at t = 0 the colours are still this palette's but
    // isDark is already the target's.
    blended.isDark = to->isDark;
#define QB_APP_THEME_COLOR_LERP(name, lightValue, darkValue) blended.name = lerpColor(name, to->name, t);
    QB_APP_THEME_COLORS(QB_APP_THEME_COLOR_LERP)
#undef QB_APP_THEME_COLOR_LERP
    return blended;
}

bool AppThemeExtension::operator==(const ThemeExtension& other) const {
    if (typeid(other) != typeid(AppThemeExtension)) {
        return false;
    }
    const auto& that = static_cast<const AppThemeExtension&>(other);
    bool same = isDark == that.isDark;
// Compares the same rgba() values that hash() combines, so equal palettes have equal hashes.
#define QB_APP_THEME_COLOR_EQUAL(name, lightValue, darkValue) same = same && name.rgba() == that.name.rgba();
    QB_APP_THEME_COLORS(QB_APP_THEME_COLOR_EQUAL)
#undef QB_APP_THEME_COLOR_EQUAL
    return same;
}

std::size_t AppThemeExtension::hash() const {
    // hash_code may differ from one run to the next, so the result must not be stored.
    std::size_t seed = typeid(AppThemeExtension).hash_code();
    combine(seed, std::hash<bool>()(isDark));
#define QB_APP_THEME_COLOR_HASH(name, lightValue, darkValue) combine(seed, std::hash<QRgb>()(name.rgba()));
    QB_APP_THEME_COLORS(QB_APP_THEME_COLOR_HASH)
#undef QB_APP_THEME_COLOR_HASH
    return seed;
}

// The widget plays no part in the choice. The reference is to a fixed palette and does not follow
// a theme change, so call again after one.
const AppThemeExtension& getAppThemeExt(const QWidget* view) {
    Q_UNUSED(view);
    const AppTheme* theme = AppTheme::instance();
    return theme != nullptr && theme->isDark() ? AppThemeExtension::dark() : AppThemeExtension::light();
}
