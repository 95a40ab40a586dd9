/*
 * Turns local files, raw bytes and bundled assets into pictures. A local reference is first
 * checked on the calling thread, and only the resulting path goes to a worker, which reads it
 * under a byte cap and decodes it. Bytes already in memory go straight to a worker. Assets are
 * read and drawn on the calling thread, vector ones by the SVG renderer and others by the common
 * decode step. Failures come back as a null image or an empty optional, not as an error to catch.
 */
#include "common/ui/medias/image_view/image_loading.h"

#include "common/ui/medias/image_view/background_work.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/local_file_access.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

namespace {

// The reader's size for a picture of `size` to cover `maxPixels`, keeping its proportions; the
// picture's own size when it is not larger.
QSize reducedSize(QSize size, QSize maxPixels) {
    // With no usable target, or when the reader cannot tell the picture's size, `size` goes back
    // untouched and the caller sets no scaling.
    if (!maxPixels.isValid() || maxPixels.isEmpty() || !size.isValid()) {
        return size;
    }
    // A margin of two keeps zoomed pictures sharp.
    const QSize bound = maxPixels * 2;
    if (size.width() <= bound.width() && size.height() <= bound.height()) {
        return size;
    }
    // A 4000 x 3000 picture for 100 x 100 has a bound of 200 x 200 and becomes 266 x 200, covering
    // it on both sides. The last bound prevents enlarging: 4000 x 100 would expand to 8000 x 200
    // and stays 4000 x 100.
    return size.scaled(bound, Qt::KeepAspectRatioByExpanding).boundedTo(size);
}

// Asks for one byte more than allowed to tell a file of exactly `maxBytes`, which passes, from a
// larger one, which gives none.
std::optional<QByteArray> readCapped(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The size was checked before; a file that grew meanwhile is cut off, not read on.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<QString> ImageLoading::readableLocalPath(const QString& reference, qint64 maxBytes) {
    QString path = reference;
    if (reference.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        path = QUrl(reference).toLocalFile();
    }
    // The permission comes before any look at the file itself, so a refused path is not even
    // tested for existence.
    if (path.isEmpty() || !LocalFileAccess::mayRead(path)) {
        Log::w(QStringLiteral("image: a local path that was not picked in this run is not read"));
        return std::nullopt;
    }
    const QFileInfo info(path);
    // Also false when nothing exists at the path.
    if (!info.isFile()) {
        Log::w(QStringLiteral("image: not a regular file, not read"));
        return std::nullopt;
    }
    if (info.size() > maxBytes) {
        Log::w(QStringLiteral("image: the file is larger than %1 bytes, not read").arg(maxBytes));
        return std::nullopt;
    }
    // An absolute path, so that the later opening on a worker does not depend on the current
    // directory.
    return info.absoluteFilePath();
}

// Drops the query, the fragment and the user info and keeps the rest of the address.
QString ImageLoading::loggableAddress(const QString& url) {
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QImage ImageLoading::decodeNow(const QByteArray& bytes, QSize maxPixels) {
    if (bytes.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, such as the EXIF rotation of phone photos.
    reader.setAutoTransform(true);
    const QSize scaled = reducedSize(reader.size(), maxPixels);
    // The reduced size is set before `read`, so the reader delivers the small picture itself and
    // no full-size one is handed on to be shrunk.
    if (scaled.isValid() && scaled != reader.size()) {
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Premultiplied ARGB is the format QPainter draws fastest, and callers get the same format
    // whatever the file held.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QCoro::Task<QImage> ImageLoading::decode(QByteArray bytes, QSize maxPixels) {
    // Tasks are made before they are awaited: GCC 12 destroys argument temporaries inside a co_await
    // expression twice.
    QCoro::Task<QImage> work = runInBackground<QImage>([bytes = std::move(bytes), maxPixels] { return decodeNow(bytes, maxPixels); });
    co_return co_await std::move(work);
}

QCoro::Task<QImage> ImageLoading::readLocalImage(QString reference, QSize maxPixels) {
    const auto path = readableLocalPath(reference);
    if (!path) {
        co_return QImage();
    }
    // The worker gets its own copy of the checked path and reads through the cap again, since the
    // file may have grown after the check.
    QCoro::Task<QImage> work = runInBackground<QImage>([path = *path, maxPixels] {
        const auto bytes = readCapped(path, maxLocalFileBytes);
        return bytes ? decodeNow(*bytes, maxPixels) : QImage();
    });
    co_return co_await std::move(work);
}

QCoro::Task<std::optional<QByteArray>> ImageLoading::readLocalBytes(QString reference, qint64 maxBytes) {
    const auto path = readableLocalPath(reference, maxBytes);
    if (!path) {
        co_return std::nullopt;
    }
    // The same `maxBytes` serves the check and the reading, so a smaller limit from the caller
    // holds in both.
    QCoro::Task<std::optional<QByteArray>> work =
        runInBackground<std::optional<QByteArray>>([path = *path, maxBytes] { return readCapped(path, maxBytes); });
    co_return co_await std::move(work);
}

// Runs entirely on the calling thread, so the size cap also bounds how long that thread is held
// up.
QImage ImageLoading::renderAsset(const QString& assetPath, QSizeF logicalSize, qreal dpr) {
    const QString file = assetFilePath(assetPath);
    if (file.isEmpty() || !QFileInfo(file).isFile() || QFileInfo(file).size() > maxAssetBytes) {
        return {};
    }
    dpr = dpr > 0 ? dpr : 1.0;
    if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid()) {
            return {};
        }
        QSizeF size = renderer.defaultSize();
        // A 24 x 12 drawing for a 48 x 48 box becomes 96 x 48, covering it. With only one side
        // given, the other follows the proportions: width 48 alone gives 48 x 24.
        if (logicalSize.width() > 0 && logicalSize.height() > 0) {
            // Drawn into the box with its own proportions (the view then fits it like any picture).
            size = size.scaled(logicalSize, Qt::KeepAspectRatioByExpanding);
        } else if (logicalSize.width() > 0 && size.width() > 0) {
            size = size * (logicalSize.width() / size.width());
        } else if (logicalSize.height() > 0 && size.height() > 0) {
            size = size * (logicalSize.height() / size.height());
        }
        // At least one pixel each way, because a painter cannot draw on an empty image.
        const QSize pixels = (size * dpr).toSize().expandedTo(QSize(1, 1));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(), QSizeF(pixels)));
        painter.end();
        // Set only after painting: the drawing rectangle is in pixels, and with the ratio already
        // set the painter would scale it up once more.
        image.setDevicePixelRatio(dpr);
        return image;
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        return {};
    }
    // An invalid or empty logical size leaves `maxPixels` invalid, which decodes the bitmap at its
    // own size.
    const QSize maxPixels = logicalSize.isValid() && !logicalSize.isEmpty() ? (logicalSize * dpr).toSize() : QSize();
    QImage image = decodeNow(source.readAll(), maxPixels);
    return image;
}
