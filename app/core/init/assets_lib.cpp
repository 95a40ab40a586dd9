#include "app/core/init/assets_lib.h"

#include "common/utils/media/asset_util.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

AssetsLib::AssetsLib() {
    resLogo = QStringLiteral("assets/images/logo.png");
    resArrowRight = QStringLiteral("assets/images/arrow_r.png");
    resClose = QStringLiteral("assets/images/close.png");
    resCloseRounded = QStringLiteral("assets/images/close_rounded.png");
    resEmpty = QStringLiteral("assets/images/empty.png");
    resNotNetwork = QStringLiteral("assets/images/not_network.png");
    resVideoIcon = QStringLiteral("assets/images/video_icon.png");
    resShare = QStringLiteral("assets/images/share.png");
    resDownloadSave = QStringLiteral("assets/images/download_save.png");
    resTrue = QStringLiteral("assets/images/true.png");
    resChecked = QStringLiteral("assets/images/checked.png");
    resShareWechat = QStringLiteral("assets/images/share_wechat.png");
    resShareMoments = QStringLiteral("assets/images/share_moments.png");
    resShareQq = QStringLiteral("assets/images/share_qq.png");
    resShareQqZones = QStringLiteral("assets/images/share_qqzones.png");
    resShareWeibo = QStringLiteral("assets/images/share_weibo.png");
    resShareSavePicture = QStringLiteral("assets/images/share_savePicture.png");
    resShareToMoments = QStringLiteral("assets/images/share_tomoments.png");
    resShareCopyLink = QStringLiteral("assets/images/share_copylink.png");
}

AssetsLib& AssetsLib::instance() {
    static const std::unique_ptr<AssetsLib> lib = std::make_unique<AssetsLib>();
    return *lib;
}

namespace {

// Pictures up to this many bytes stay in the pixmap cache: a page rebuilt after a theme, language or
// network change asks for the same picture at the same size again. Larger ones (the splash) are
// drawn when asked and not kept.
constexpr qint64 cachedPictureBytes = 256 * 1024;

bool isVectorPicture(const QString& file) {
    return file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
}

// A drawing is painted at the size it is shown at: far cheaper at start-up than decoding a bitmap
// made for the largest screen and scaling it down, and sharp at any pixel ratio.
QImage drawVectorPicture(const QString& file, const QSize& fitInto) {
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        return {};
    }
    const QSize target = renderer.defaultSize().scaled(fitInto, Qt::KeepAspectRatio);
    if (target.isEmpty()) {
        return {};
    }
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

QImage decodeBitmapPicture(const QString& file, const QSize& fitInto) {
    QImageReader reader(file);
    const QSize original = reader.size();
    QSize target = fitInto;
    if (original.isValid()) {
        target = original.scaled(target, Qt::KeepAspectRatio);
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (!image.isNull() && image.size() != target) {
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace

QSize AssetsLib::pictureSize(const QString& assetPath) {
    const QString file = assetFilePath(assetPath);
    if (file.isEmpty()) {
        return {};
    }
    if (isVectorPicture(file)) {
        const QSvgRenderer renderer(file);
        return renderer.isValid() ? renderer.defaultSize() : QSize();
    }
    return QImageReader(file).size();
}

QPixmap AssetsLib::picture(const QString& assetPath, const QSize& size, qreal devicePixelRatio) {
    const QString file = assetFilePath(assetPath);
    if (file.isEmpty() || size.isEmpty()) {
        return {};
    }
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize target = (QSizeF(size) * ratio).toSize();
    const QString key = QStringLiteral("qb-asset:%1:%2x%3@%4").arg(file).arg(target.width()).arg(target.height()).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    QImage image = isVectorPicture(file) ? drawVectorPicture(file, target) : decodeBitmapPicture(file, target);
    if (image.isNull()) {
        return {};
    }
    const bool keep = image.sizeInBytes() <= cachedPictureBytes;
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    if (keep) {
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QLabel* AssetsLib::resLogoImage(QWidget* parent) {
    // The drawing the logo bitmap (resLogo) is made from, painted at the size shown.
    static const QString logoDrawing = QStringLiteral("assets/images/logo.svg");
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("logoImage"));
    label->setFixedSize(56, 56);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(picture(logoDrawing, QSize(56, 56), label->devicePixelRatioF()));
    return label;
}
