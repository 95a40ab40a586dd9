#include "common/ui/style/kit_icons.h"

#include "common/utils/logger/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>

namespace {

// Where Debian's fonts-material-design-icons-iconfont puts the font.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

QString& family() {
    static QString name = [] {
        // Fontconfig may know the face already; otherwise register the package's file.
        if (QFontDatabase::families().contains(QStringLiteral("Material Icons"))) {
            return QStringLiteral("Material Icons");
        }
        const int id = QFile::exists(QLatin1String(kFontFile))
                           ? QFontDatabase::addApplicationFont(QLatin1String(kFontFile))
                           : -1;
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            Log::w(QStringLiteral("the Material Design icon font is missing; icons stay blank"));
            return QString();
        }
        return families.first();
    }();
    return name;
}

}  // namespace

bool KitIcons::isAvailable() {
    return !family().isEmpty();
}

QFont KitIcons::font(int pixelSize) {
    QFont font;
    if (isAvailable()) {
        font.setFamilies({family()});
    }
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString KitIcons::text(KitGlyph glyph) {
    const char32_t code = static_cast<char32_t>(glyph);
    return QString::fromUcs4(&code, 1);
}

void KitIcons::paint(QPainter& painter, KitGlyph glyph, const QRectF& box, double size, const QColor& color) {
    if (!isAvailable()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(qRound(size)));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text(glyph));
    painter.restore();
}

QPixmap KitIcons::pixmap(KitGlyph glyph, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, glyph, QRectF(0, 0, size, size), size, color);
    return pixmap;
}
