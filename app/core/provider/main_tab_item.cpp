/*
 * Describes the main tabs and loads their icons. An icon is decoded at the wanted pixel size,
 * tinted if asked and marked with its device pixel ratio; an active icon that cannot be read is
 * replaced by the tinted normal one.
 */
#include "app/core/provider/main_tab_item.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

QPixmap mainTabPicture(const QString& path, const QSize& size, qreal dpr, const QColor* tint) {
    QImageReader reader(assetFilePath(path));
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    if (reader.size().isValid() && !pixels.isEmpty()) {
        // 24 x 24 at ratio 1.5 asks for 36 x 36 pixels, so a 100 x 50 picture is read as 36 x 18.
        // Without a known size it is read unscaled.
        reader.setScaledSize(reader.size().scaled(pixels, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // QPainter cannot draw on indexed images, and the tint needs an alpha channel.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tint != nullptr) {
        QPainter painter(&image);
        // SourceIn keeps the picture's alpha and replaces only its colours, so the shape stays.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    QPixmap picture = QPixmap::fromImage(image);
    // Makes 36 pixels at ratio 1.5 count as 24 logical ones.
    picture.setDevicePixelRatio(dpr);
    return picture;
}

QPixmap MainTabItem::getWidgetIcon(const AppThemeExtension& extension, const QSize& size, qreal dpr) const {
    return mainTabPicture(icon, size, dpr, &extension.black11);
}

QPixmap MainTabItem::getWidgetActiveIcon(const AppThemeExtension& extension, const QSize& size, qreal dpr) const {
    QPixmap active = mainTabPicture(activeIcon, size, dpr, nullptr);
    return active.isNull() ? getWidgetIcon(extension, size, dpr) : active;
}

QList<MainTabItem> MainTabUtil::getAppMainTabs() {
    return {
        MainTabItem{MainTabKind::home, S::current()->mainTabHome(), QStringLiteral("assets/images/home.png"),
                    QStringLiteral("assets/images/homeActive.png")},
        MainTabItem{MainTabKind::profile, S::current()->mainTabProfile(), QStringLiteral("assets/images/mine.png"),
                    QStringLiteral("assets/images/mine_active.png")},
    };
}

MainTabKind MainTabUtil::getMainTabKind(int index) {
    if (index != 0 && index != 1) {
        Log::e(QStringLiteral("getMainTabKind: no tab at %1").arg(index));
        return MainTabKind::home;
    }
    // The check above keeps the cast within the two enumerators.
    return static_cast<MainTabKind>(index);
}
