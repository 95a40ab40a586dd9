#pragma once

#include "common/utils/media/picked_file.h"
#include "common/utils/media/upload_file_part.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// What a file may be made of besides its name; every field is optional.
struct SelectedFileInit {
    QString fullPath = {};  // a local path or a web address
    std::optional<qint64> size = {};  // declared size; negative means unknown
    std::optional<QByteArray> bytes = {};
    std::shared_ptr<PickedFile> pickedFile = {};
    QString mimeType = {};
};

// A file the user picked or the application must upload, preview or save: a local file, a web
// address, bytes in memory or a picker handle. Copies share one state: the extension and content
// type, worked out in the background after construction, and the size once found.
//
// A path from outside text (server data) is only ever an address: local files are read only when
// LocalFileAccess allows it (picked this run, or the application's own files).
class SelectedFile {
public:
    SelectedFile();
    explicit SelectedFile(QString name, SelectedFileInit init = {});

    const QString& fullPath() const;
    const QString& name() const;
    std::optional<qint64> size() const;
    const std::optional<QByteArray>& bytes() const;
    const std::shared_ptr<PickedFile>& pickedFile() const;
    // Given, or worked out from the name or the leading bytes (may still be empty right after construction).
    QString mimeType() const;
    // Lower-case extension without the dot (may still be empty right after construction).
    QString extName() const;

    // Null, a SelectedFile, a non-empty text (path or address, size unknown), bytes or a QIODevice*
    // read to its end; anything else gives none.
    static QCoro::Task<std::optional<SelectedFile>> fromAny(QVariant value);

    // Without bytes a copy of every field; with bytes a file of the same name and path holding them.
    SelectedFile copyWith(std::optional<QByteArray> bytes = std::nullopt) const;

    QCoro::Task<std::optional<QByteArray>> getBytes() const;
    // -1 when unknown.
    QCoro::Task<qint64> getSize() const;

    // Same non-empty path; else sizes (found, then declared) must agree and both hold equal bytes.
    bool operator==(const SelectedFile& other) const;
    // fullPath + ", size: " + size.
    QString toString() const;

private:
    friend class SelectedFileExtension;
    // Fills the extension from the content type of these bytes when it is still unknown.
    void noteContent(const QByteArray& bytes) const;

    struct State;
    QCoro::Task<void> _parse() const;
    std::shared_ptr<State> _d;
};

Q_DECLARE_METATYPE(SelectedFile)

// The equality above is not transitive (same path, or same bytes), so only a constant hash agrees
// with it; selected files are compared, never used as hash keys in practice.
inline size_t qHash(const SelectedFile&, size_t seed = 0) {
    return seed;
}

// Operations on a selected file.
class SelectedFileExtension {
public:
    // A path that is neither a web nor a blob address.
    static bool isLocalFile(const SelectedFile& file);
    // The local file's size when it may be read, else -1.
    static qint64 localFileSize(const SelectedFile& file);
    static bool isWebFile(const SelectedFile& file);
    static bool isWebRemoteFile(const SelectedFile& file);
    static bool isImage(const SelectedFile& file);
    static bool isVideo(const SelectedFile& file);
    static bool isAudio(const SelectedFile& file);
    static QUrl fullPathUri(const SelectedFile& file);

    // The picture of the bytes; a null image without bytes or when they do not decode.
    static QCoro::Task<QImage> getImageSource(SelectedFile file);
    // The bytes shrunk to fit `width` x `height` (to one of them when the other is empty; unchanged
    // when both are) and named for upload; none without bytes.
    static QCoro::Task<std::optional<UploadFilePart>> getMultipartFileAsnyc(SelectedFile file,
                                                                              std::optional<int> width = 1200,
                                                                              std::optional<int> height = 1200);
    // Whether a picture preview has anything to show: not for video or audio, nor for a file
    // without an address, bytes, a handle or a non-empty local file.
    static bool hasImagePreview(const SelectedFile& file);
};

struct ImageBytesOptions {
    QVariant defaultImage = {};
    std::optional<int> width = {};
    std::optional<int> height = {};
    std::optional<qint64> maxSize = {};
};

// The bytes of any image reference (see SelectedFile::fromAny), or of `defaultImage` when there are
// none; shrunk only when they exceed `maxSize`.
QCoro::Task<std::optional<QByteArray>> getImageBytes(QVariant value, ImageBytesOptions options = {});
// A local file of the picture: its own path when it is a readable local file, else its bytes
// written to a new cache file ending in `extName`. The null text when there is nothing.
QCoro::Task<QString> getImageFile(QVariant value, QString extName = QStringLiteral(".jpg"));
