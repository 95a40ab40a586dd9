/*
 * Decodes, shrinks, re-encodes and saves single pictures. Resizing runs from encoded bytes to a
 * QImage and back, and the PNG signature of the input decides the output format. Both save calls
 * end in saveImage, which settles on a path, by dialog or through LocalFileAccess, before anything
 * is written. Turning a picture into a server address is left to a hook looked up at the time of
 * the call.
 */
#include "common/utils/media/image_util.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/file_dialogs.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <stdexcept>

namespace {

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture's metadata to the pixels; otherwise a photo
    // taken sideways would come out turned once it is re-encoded from bare pixels.
    reader.setAutoTransform(true);
    return reader.read();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves a file already at that path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Log::e(QStringLiteral("ImageUtil.saveImage: ") + file.errorString());
        return false;
    }
    return true;
}

}  // namespace

QByteArray ImageUtil::resizeImageBytes(const QByteArray& bytes, std::optional<int> height, std::optional<int> width,
                                       const ImageEncodeOptions& options) {
    // A height given alone does not start any work: without a width or a maximum size the bytes go
    // back as they came.
    if (!width && !options.maxSize) {
        return bytes;
    }
    const QImage image = decode(bytes);
    if (image.isNull()) {
        return bytes;
    }
    // Taken from the encoded bytes because the decoded QImage no longer tells which format it came
    // from.
    const bool png = isPngImage(bytes);
    // The picture is re-encoded even when resizeImage leaves its dimensions alone, so a call with
    // just a maximum size can still reduce the byte count.
    return encodeImageBytes(resizeImage(image, height, width), png, options.jpgQuality, options.pngLevel);
}

QImage ImageUtil::resizeImage(const QImage& image, std::optional<int> height, std::optional<int> width) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return image;
    }
    const double w = image.width();
    const double h = image.height();
    if (height && width) {
        // Departure: fitted inside the box, its ratio kept, not stretched to the exact box: every picture of
        // another shape would be distorted (3000x2000 into 1200x1200 gives 1200x800).
        if (*height <= 1 || *width <= 1) {
            return image;
        }
        const double scale = std::min(*width / w, *height / h);
        if (scale >= 1.0) {
            return image;
        }
        // A very long picture could round to a side of 0: 5000x2 into 100x100 has scale 0.02, and
        // the height 0.04 is raised to 1.
        const int targetW = std::max(1, static_cast<int>(std::lround(w * scale)));
        const int targetH = std::max(1, static_cast<int>(std::lround(h * scale)));
        return image.scaled(targetW, targetH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (height) {
        // The missing side is derived from the ratio: 3000x2000 with height 600 gives width 3000 /
        // 2000 * 600 = 900.
        width = static_cast<int>(std::lround(w / h * *height));
    } else if (width) {
        height = static_cast<int>(std::lround(h / w * *width));
    }
    // This also catches a call with neither target, and a derived side that rounds down to 1 or 0.
    if (!width || !height || *width <= 1 || *height <= 1) {
        return image;
    }
    if (image.width() < *width || image.height() < *height) {
        return image;
    }
    return image.scaled(*width, *height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray ImageUtil::encodeImageBytes(const QImage& image, bool isPng, int jpgQuality, int pngLevel) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, isPng ? "png" : "jpeg");
    if (isPng) {
        // Qt's PNG writer takes a quality and uses zlib level (100 - quality) * 9 / 91; pick the
        // quality that gives exactly the level asked for.
        const int level = std::clamp(pngLevel, 0, 9);
        // The + 8 rounds the division up, so that Qt's own truncation lands back on the level:
        // level 8 gives 736 / 9 = 81 and quality 19, and Qt then computes 81 * 9 / 91 = 8.
        writer.setQuality(100 - (level * 91 + 8) / 9);
        writer.write(image);
        return out;
    }
    writer.setQuality(jpgQuality);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency; lay the picture on white rather than let it turn black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // Painting has to be finished before the writer reads the pixels.
        painter.end();
        writer.write(flat);
    } else {
        writer.write(image);
    }
    return out;
}

bool ImageUtil::isPngImage(const QByteArray& bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return bytes.startsWith(signature);
}

QCoro::Task<bool> ImageUtil::saveImage(QVariant source, QByteArray bytes, QString fileName, bool showDesktopDialog) {
    // The source is consulted just when no bytes were passed; given bytes win over it.
    if (bytes.isEmpty()) {
        bytes = (co_await getImageBytes(source)).value_or(QByteArray());
        if (bytes.isEmpty()) {
            co_return false;
        }
    }
    QString path;
    if (fileName.isEmpty() || showDesktopDialog) {
        QString suggested = fileName;
        if (suggested.isEmpty()) {
            // Without a name, the current time in milliseconds is suggested, as a .jpg.
            suggested = QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QStringLiteral(".jpg");
        }
        const QString filter = KitText::fileKindImages.text() + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)");
        path = co_await FileDialogs::chooseSavePath(suggested, filter, QStandardPaths::PicturesLocation);
        if (path.isEmpty()) {
            co_return false;
        }
    } else {
        path = LocalFileAccess::resolveSavePath(fileName);
        if (path.isEmpty()) {
            Log::w(QStringLiteral("ImageUtil.saveImage: refused to write outside the export and chosen folders"));
            co_return false;
        }
    }
    // The bytes are written as they are: the extension of the path selects no format here, which
    // is why saveRenderedImage encodes to suit the name beforehand.
    co_return writeFile(path, bytes);
}

QCoro::Task<bool> ImageUtil::saveRenderedImage(QImage image, QString fileName) {
    QByteArray bytes = encodeImageBytes(image, true, 90, 8);
    const QString lower = fileName.toLower();
    if (lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"))) {
        // The JPEG is made from the PNG just encoded; should that not decode, the PNG bytes are
        // kept.
        if (const QImage decoded = decode(bytes); !decoded.isNull()) {
            bytes = encodeImageBytes(decoded, false, 95, 8);
        }
    }
    co_return co_await saveImage(fileName, bytes, fileName);
}

QCoro::Task<std::optional<QUrl>> ImageUtil::makeImageUri(QString text) {
    // A copy: the hook stays callable even if another is registered while this call waits.
    const std::shared_ptr<MakeImageUriHook> hook = ServiceRegistry::instance().findShared<MakeImageUriHook>();
    if (!hook || !hook->make) {
        // Thrown inside the coroutine, so the caller meets it when awaiting the task and not at
        // the call itself.
        throw std::logic_error("ImageUtil.makeImageUri: not implemented (no hook registered)");
    }
    co_return co_await hook->make(text, true);
}
