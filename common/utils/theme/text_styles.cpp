#include "common/utils/theme/text_styles.h"

#include "common/utils/theme/app_theme.h"

#include <QFontDatabase>

namespace {

QString pickFontFamily() {
#ifdef Q_OS_WIN
    return QStringLiteral("Microsoft YaHei");
#else
    // Departure: a Chinese family, not the platform's default: its fallback for Han follows the system's language
    // and draws Chinese text in Japanese glyph forms (Noto Sans CJK JP) on an English system.
    const QStringList families = QFontDatabase::families();
    static const char* const kPreferred[] = {"Noto Sans CJK SC", "Source Han Sans SC", "PingFang SC",
                                             "Hiragino Sans GB", "WenQuanYi Micro Hei"};
    for (const char* name : kPreferred) {
        if (families.contains(QLatin1String(name))) {
            return QLatin1String(name);
        }
    }
    // Any face that covers Simplified Chinese; none at all leaves the platform's default.
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QString() : chinese.first();
#endif
}

TextStyle makeStyle(double size, QFont::Weight weight, const QColor& colour, double lineHeight) {
    TextStyle style;
    style.color = colour;
    style.fontSize = size;
    style.fontWeight = weight;
    if (lineHeight > 0) {
        style.height = lineHeight;
    }
    style.fontFamily = TextStyles::fontFamily();
    return style;
}

}  // namespace

const QString& TextStyles::fontFamily() {
    static const QString family = pickFontFamily();
    return family;
}

#define QB_TEXT_STYLE_DEFINE(name, size, weight, colour, lineHeight)                    \
    TextStyle TextStyles::name() const {                                                \
        const ColorPaletteBase& palette = _theme ? _theme->colorPalette()               \
                                                 : ColorPalette::lightPalette();        \
        return makeStyle(size, weight, palette.colour(), lineHeight);                   \
    }
QB_TEXT_STYLES(QB_TEXT_STYLE_DEFINE)
#undef QB_TEXT_STYLE_DEFINE

TextStyle TextStyles::textStyle(TextStyleName name) const {
    switch (name) {
#define QB_TEXT_STYLE_CASE(styleName, size, weight, colour, lineHeight) \
    case TextStyleName::styleName:                                     \
        return styleName();
        QB_TEXT_STYLES(QB_TEXT_STYLE_CASE)
#undef QB_TEXT_STYLE_CASE
    }
    return f_14_black80();
}
