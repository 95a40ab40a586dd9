#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

struct ImageEncodeOptions {
    int jpgQuality = 90;
    int pngLevel = 8;
    // Only whether it is given matters here: with neither a width nor a maximum size the bytes are
    // left alone. The caller compares the byte count with it.
    std::optional<qint64> maxSize = {};
};

// Turns a local picture into a server address; the application registers it in the ServiceRegistry.
struct MakeImageUriHook {
    std::function<QCoro::Task<std::optional<QUrl>>(QString text, bool mustRemote)> make;
};

// Shrinking and re-encoding pictures, saving them, and turning a local picture into a server
// address. All synchronous work on the UI thread; used for single pictures.
class ImageUtil {
public:
    // Decodes, resizes (resizeImage) and re-encodes: PNG stays PNG, everything else becomes JPEG.
    // Undecodable bytes, and any bytes without a width or a maximum size, come back unchanged.
    static QByteArray resizeImageBytes(const QByteArray& bytes, std::optional<int> height, std::optional<int> width,
                                       const ImageEncodeOptions& options = {});
    // With one target the other follows the picture's aspect ratio and only a picture at least that
    // large is shrunk; with both it is shrunk to fit inside the box, keeping its aspect ratio.
    // Never enlarged.
    static QImage resizeImage(const QImage& image, std::optional<int> height, std::optional<int> width);
    static QByteArray encodeImageBytes(const QImage& image, bool isPng, int jpgQuality, int pngLevel);
    // Starts with the PNG file signature.
    static bool isPngImage(const QByteArray& bytes);

    // Saves a picture (the bytes, or else the bytes of `source`). With a dialog, or without a name,
    // the user chooses where; without the dialog the name must resolve inside the export folder or
    // a folder the user chose (LocalFileAccess::resolveSavePath). False when nothing was saved.
    static QCoro::Task<bool> saveImage(QVariant source, QByteArray bytes, QString fileName = QString(),
                                       bool showDesktopDialog = true);
    // Saves a rendered picture (a screen's snapshot) as PNG, or JPEG (quality 95) for a ".jpg" or
    // ".jpeg" name. Shows nothing.
    static QCoro::Task<bool> saveRenderedImage(QImage image, QString fileName);

    // The server address of a picture through the registered MakeImageUriHook; throws
    // std::logic_error when the application has registered none.
    static QCoro::Task<std::optional<QUrl>> makeImageUri(QString text);
};
