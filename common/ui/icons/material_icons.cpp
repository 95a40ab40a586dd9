/*
 * Turns icon names into glyph text, fonts and tinted pixmaps through one lazily filled record of
 * font family and name table. Calls that need the family or a glyph go through iconFont(), which
 * loads both on the first call made while an application object exists. pixmap() builds on the
 * others: it looks up the glyph, checks that the font registered, then paints the text in that
 * font. Table and font load independently, so glyph() can return text even when isAvailable() is
 * false.
 */
#include "common/ui/icons/material_icons.h"

#include "common/utils/logger/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QtMath>

namespace {

// Process-wide result of the one loading attempt; an empty family means the font did not register,
// whatever codePoints holds.
struct IconFont {
    bool tried = false;
    QString family;
    QHash<QString, char32_t> codePoints;
};

IconFont& iconFont() {
    static IconFont state;
    // Without an application object the attempt is put off rather than used up: tried stays false,
    // so a later call still loads. Until then the family and the table are both empty.
    if (state.tried || QGuiApplication::instance() == nullptr) {
        return state;
    }
    // Set before the work, so a failed load is not repeated and the warning below is logged once,
    // not for every icon drawn.
    state.tried = true;
    const int id = QFontDatabase::addApplicationFont(MaterialIcons::fontPath());
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        Log::w(QStringLiteral("Material icon font not found at %1; glyph icons stay empty").arg(MaterialIcons::fontPath()));
    } else {
        state.family = families.constFirst();
    }
    QFile list(MaterialIcons::codePointsPath());
    if (list.open(QIODevice::ReadOnly)) {
        state.codePoints = MaterialIcons::parseCodePoints(list.readAll());
    }
    // A missing, unreadable or unmatched list leaves the table empty and the built-in one takes
    // over whole. The two are not merged: a list that yields even one entry hides the built-in
    // names.
    if (state.codePoints.isEmpty()) {
        state.codePoints = MaterialIcons::builtInCodePoints();
    }
    return state;
}

}  // namespace

QString MaterialIcons::fontPath() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QString MaterialIcons::codePointsPath() {
    return QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
}

bool MaterialIcons::isAvailable() {
    return !iconFont().family.isEmpty();
}

QFont MaterialIcons::font(int pixelSize) {
    QFont font(iconFont().family);
    // QFont accepts only pixel sizes above zero, so 0 or a negative size becomes 1.
    font.setPixelSize(qMax(1, pixelSize));
    // Without merging, Qt does not borrow a missing glyph from another font, which could show an
    // unrelated character.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString MaterialIcons::glyph(const QString& name) {
    const auto& table = iconFont().codePoints;
    const auto found = table.constFind(name);
    if (found == table.constEnd()) {
        return {};
    }
    // Converted rather than squeezed into one QChar, since values above 0xFFFF need two UTF-16
    // units; 0xe88a needs one.
    const char32_t codePoint = found.value();
    return QString::fromUcs4(&codePoint, 1);
}

QPixmap MaterialIcons::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    const QString text = glyph(name);
    if (text.isEmpty() || !isAvailable() || size <= 0 || devicePixelRatio <= 0) {
        return {};
    }
    // Rounded up so a fractional ratio does not cut the last row or column: size 25 at ratio 1.5
    // gives 37.5, so 38 device pixels.
    const int side = qCeil(size * devicePixelRatio);
    QPixmap pixmap(side, side);
    // From here the painter works in logical units, which is why the font and the rectangle below
    // use size and not side.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return pixmap;
}

QHash<QString, char32_t> MaterialIcons::parseCodePoints(const QByteArray& text) {
    // Lines such as:	"wb_sunny": e430,
    static const QRegularExpression line(QStringLiteral(R"re(^\s*"([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]{4,6})\s*,?\s*$)re"),
                                         QRegularExpression::MultilineOption);
    QHash<QString, char32_t> table;
    auto matches = line.globalMatch(QString::fromUtf8(text));
    while (matches.hasNext()) {
        const auto match = matches.next();
        bool ok = false;
        const uint value = match.captured(2).toUInt(&ok, 16);
        // Six hex digits can reach 0xFFFFFF, past the last Unicode code point 0x10FFFF, so such
        // entries are dropped. A name listed twice keeps its last value.
        if (ok && value <= 0x10FFFF) {
            table.insert(match.captured(1), static_cast<char32_t>(value));
        }
    }
    return table;
}

const QHash<QString, char32_t>& MaterialIcons::builtInCodePoints() {
    // The icons the screens name, for a system whose font package lacks the list.
    static const QHash<QString, char32_t> table = {
        {QStringLiteral("ac_unit"), 0xeb3b},
        {QStringLiteral("access_alarm"), 0xe190},
        {QStringLiteral("access_time"), 0xe192},
        {QStringLiteral("account_balance"), 0xe84f},
        {QStringLiteral("account_box"), 0xe851},
        {QStringLiteral("ad_units"), 0xef39},
        {QStringLiteral("add"), 0xe145},
        {QStringLiteral("add_a_photo"), 0xe439},
        {QStringLiteral("add_chart"), 0xe97b},
        {QStringLiteral("add_circle_outline"), 0xe148},
        {QStringLiteral("airline_seat_legroom_extra"), 0xe633},
        {QStringLiteral("airport_shuttle"), 0xeb3c},
        {QStringLiteral("arrow_back_ios"), 0xe5e0},
        {QStringLiteral("arrow_forward_ios"), 0xe5e1},
        {QStringLiteral("aspect_ratio"), 0xe85b},
        {QStringLiteral("assistant_photo"), 0xe3a0},
        {QStringLiteral("attach_money"), 0xe227},
        {QStringLiteral("bar_chart"), 0xe26b},
        {QStringLiteral("calendar_month"), 0xebcc},
        {QStringLiteral("calendar_today"), 0xe935},
        {QStringLiteral("camera_alt"), 0xe3b0},
        {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("chevron_right"), 0xe5cc},
        {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("currency_exchange"), 0xeb70},
        {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("download"), 0xf090},
        {QStringLiteral("edit"), 0xe3c9},
        {QStringLiteral("home"), 0xe88a},
        {QStringLiteral("image"), 0xe3f4},
        {QStringLiteral("language"), 0xe894},
        {QStringLiteral("linear_scale"), 0xe260},
        {QStringLiteral("location_on"), 0xe0c8},
        {QStringLiteral("lock"), 0xe897},
        {QStringLiteral("lock_clock"), 0xef57},
        {QStringLiteral("lock_outline"), 0xe899},
        {QStringLiteral("mic"), 0xe029},
        {QStringLiteral("mode_night"), 0xf036},
        {QStringLiteral("more_horiz"), 0xe5d3},
        {QStringLiteral("more_vert"), 0xe5d4},
        {QStringLiteral("payments"), 0xef63},
        {QStringLiteral("people"), 0xe7fb},
        {QStringLiteral("person"), 0xe7fd},
        {QStringLiteral("photo_camera"), 0xe412},
        {QStringLiteral("picture_in_picture_alt"), 0xe911},
        {QStringLiteral("point_of_sale"), 0xf17e},
        {QStringLiteral("refresh"), 0xe5d5},
        {QStringLiteral("schedule"), 0xe8b5},
        {QStringLiteral("search"), 0xe8b6},
        {QStringLiteral("settings"), 0xe8b8},
        {QStringLiteral("settings_bluetooth"), 0xe8bb},
        {QStringLiteral("share"), 0xe80d},
        {QStringLiteral("star"), 0xe838},
        {QStringLiteral("store"), 0xe8d1},
        {QStringLiteral("storefront"), 0xea12},
        {QStringLiteral("table_chart"), 0xe265},
        {QStringLiteral("text_format"), 0xe165},
        {QStringLiteral("wb_sunny"), 0xe430},
        {QStringLiteral("work_outline"), 0xe943},
    };
    return table;
}
