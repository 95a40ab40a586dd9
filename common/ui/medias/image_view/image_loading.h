#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Decoding pictures away from the UI thread, reading local files under the application's rules,
// and drawing the bundle's pictures at the size they are shown.
//
// A local path is read only when LocalFileAccess allows it (picked in this run, or the
// application's own files) and it names a regular file of at most `maxLocalFileBytes`: a path that
// came in server data or a record, a device, a pipe or a folder is never opened.
class ImageLoading {
public:
    static constexpr qint64 maxLocalFileBytes = 100LL * 1024 * 1024;
    static constexpr qint64 maxAssetBytes = 16LL * 1024 * 1024;

    // The local path a reference names ("file://" addresses become paths) when it may be read: a
    // regular file that LocalFileAccess allows, of at most `maxBytes`. None (logged) otherwise.
    static std::optional<QString> readableLocalPath(const QString& reference, qint64 maxBytes = maxLocalFileBytes);

    // Decodes on a worker thread. With a valid `maxPixels`, a larger picture is decoded reduced so
    // that it still covers that size. A null image when the bytes do not decode.
    static QCoro::Task<QImage> decode(QByteArray bytes, QSize maxPixels = {});
    // Checks the path (readableLocalPath), then reads and decodes on a worker thread; a null image
    // when refused or unreadable.
    static QCoro::Task<QImage> readLocalImage(QString reference, QSize maxPixels = {});
    // The bytes of a readable local file, read on a worker thread; none when refused.
    static QCoro::Task<std::optional<QByteArray>> readLocalBytes(QString reference, qint64 maxBytes = maxLocalFileBytes);

    // An asset picture ("assets/...png" or ".svg") drawn for `logicalSize` on a screen of `dpr`:
    // vector pictures are rendered at exactly that many pixels; bitmaps are decoded as they are
    // (reduced when much larger). An invalid size takes the picture's own. Null when missing.
    static QImage renderAsset(const QString& assetPath, QSizeF logicalSize, qreal dpr);

    // An address as a log line may show it: picture and video addresses can carry signed queries.
    static QString loggableAddress(const QString& url);

    // The decode step itself (any thread).
    static QImage decodeNow(const QByteArray& bytes, QSize maxPixels);
};
