/*
 * Gives one form to files that arrive as a path, a web address, a stream, raw bytes or a picker's
 * handle. fromAny wraps such a value in a SelectedFile, whose state sits behind a shared pointer;
 * the background type detection, noteContent and getSize fill in that state later, and copies
 * sharing it see the result. Content is obtained through readBytes, and a plain path is read from
 * disk only after localFileSize has asked LocalFileAccess. The free functions at the end build on
 * this to deliver image bytes or a readable local file.
 */
#include "common/utils/media/selected_file.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/file_extensions.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/media/network_image_loader.h"
#include "common/utils/files/file_util.h"
#include "common/utils/files/path_utils.h"
#include "common/utils/platform_import/platform_import_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QIODevice>
#include <QMimeDatabase>

#include <qcoro/qcoroiodevice.h>

#include <exception>

// Shared between plain copies of a SelectedFile, whereas copyWith makes a separate one. mimeType
// and extName may be filled in after construction, and cachedSize stays unset until getSize runs.
struct SelectedFile::State {
    QString name;
    QString fullPath;
    std::optional<qint64> size;
    std::optional<QByteArray> bytes;
    std::shared_ptr<PickedFile> pickedFile;
    QString mimeType;
    QString extName;
    std::optional<qint64> cachedSize;
};

namespace {

// The part after the first "/" of a content type ("image/png" -> "png"), the whole type when it
// has no "/" after its first character.
QString extOfMimeType(const QString& mimeType) {
    const auto slash = mimeType.indexOf(u'/', 1);
    return slash < 0 ? mimeType : mimeType.mid(slash + 1);
}

// A known content type, or the empty text for the database's "unknown" answer.
QString known(const QMimeType& type) {
    return type.isValid() && !type.isDefault() ? type.name() : QString();
}

// Tries the sources in order: bytes in memory, the picker's handle, a download, then the disk.
// Bytes that are set but empty are returned as they are and stop the search. The file is taken by
// value so that the coroutine holds its state across the download.
QCoro::Task<std::optional<QByteArray>> readBytes(SelectedFile file) {
    if (file.bytes()) {
        co_return file.bytes();
    }
    if (file.pickedFile()) {
        co_return file.pickedFile()->readAll();
    }
    if (SelectedFileExtension::isWebRemoteFile(file)) {
        co_return co_await NetworkImageLoader::load(file.fullPath());
    }
    // The size is -1 for a path LocalFileAccess does not allow, so such a path is not opened and
    // the answer is none. An empty file gives none as well.
    if (SelectedFileExtension::localFileSize(file) > 0) {
        try {
            co_return PlatformImportUtil::readFileBytesSync(file.fullPath());
        } catch (const std::exception& error) {
            Log::e(error);
        }
    }
    co_return std::nullopt;
}

}  // namespace

SelectedFile::SelectedFile() : _d(std::make_shared<State>()) {}

SelectedFile::SelectedFile(QString name, SelectedFileInit init) : _d(std::make_shared<State>()) {
    _d->name = std::move(name);
    _d->fullPath = std::move(init.fullPath);
    _d->size = init.size;
    _d->bytes = std::move(init.bytes);
    _d->pickedFile = std::move(init.pickedFile);
    _d->mimeType = std::move(init.mimeType);
    _d->extName = FileUtil::parseExtName(_d->fullPath, _d->name);
    // With no extension in the path or name, detection from the type or content is started and not
    // awaited; extName() may therefore still be empty when the constructor returns.
    if (_d->extName.isEmpty()) {
        startGuarded(_parse(), QStringLiteral("SelectedFile"));
    }
}

QCoro::Task<void> SelectedFile::_parse() const {
    const SelectedFile self = *this;  // keeps the state alive across the wait
    QString type = self._d->mimeType;
    if (type.isEmpty()) {
        QMimeDatabase db;
        // Every file the desktop's picker gives is a local file; readable ones (LocalFileAccess) may be sniffed.
        if (SelectedFileExtension::localFileSize(self) >= 1) {
            // Departure: typed by the content too, not the name alone: a picked picture without an extension would
            // stay untyped and be uploaded without one.
            type = known(db.mimeTypeForFile(self.fullPath(), QMimeDatabase::MatchDefault));
        } else if (const auto bytes = co_await readBytes(self); bytes && !bytes->isEmpty()) {
            // Reaching this can mean that a web file was downloaded merely to learn its type.
            type = known(db.mimeTypeForFileNameAndData(self.fullPath(), *bytes));
        }
        self._d->mimeType = type;
    }
    // The extension is checked again because noteContent may have set it during the wait.
    if (!type.isEmpty() && self._d->extName.isEmpty()) {
        self._d->extName = extOfMimeType(type);
    }
}

// Lets a caller that already holds the content settle the extension at once. An extension already
// known is kept, and so is a content type already set. Although const, it changes the shared
// state, so other copies see the result.
void SelectedFile::noteContent(const QByteArray& bytes) const {
    if (!_d->extName.isEmpty() || bytes.isEmpty()) {
        return;
    }
    const QString type = known(QMimeDatabase().mimeTypeForFileNameAndData(_d->fullPath, bytes));
    if (!type.isEmpty()) {
        if (_d->mimeType.isEmpty()) {
            _d->mimeType = type;
        }
        _d->extName = extOfMimeType(type);
    }
}

const QString& SelectedFile::fullPath() const {
    return _d->fullPath;
}
const QString& SelectedFile::name() const {
    return _d->name;
}
std::optional<qint64> SelectedFile::size() const {
    return _d->size;
}
const std::optional<QByteArray>& SelectedFile::bytes() const {
    return _d->bytes;
}
const std::shared_ptr<PickedFile>& SelectedFile::pickedFile() const {
    return _d->pickedFile;
}
QString SelectedFile::mimeType() const {
    return _d->mimeType;
}
QString SelectedFile::extName() const {
    return _d->extName;
}

QCoro::Task<std::optional<SelectedFile>> SelectedFile::fromAny(QVariant value) {
    if (!value.isValid() || value.isNull()) {
        co_return std::nullopt;
    }
    if (value.metaType() == QMetaType::fromType<SelectedFile>()) {
        // A separate state, so what is later filled in on the result does not reach the value
        // passed in.
        co_return value.value<SelectedFile>().copyWith();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.isEmpty()) {
            co_return std::nullopt;
        }
        // The text serves as both name and path. The negative size marks it as not measured yet:
        // "/tmp/a.png" gets -10, which getSize replaces for a local path.
        co_return SelectedFile(text, {.fullPath = text, .size = -static_cast<qint64>(text.size())});
    }
    QByteArray bytes;
    if (auto* device = qobject_cast<QIODevice*>(value.value<QObject*>())) {
        // Whatever the stream has, or its first chunk once one arrives.
        // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
        if (!device->isSequential() || device->bytesAvailable() > 0) {
            bytes = device->readAll();
        } else {
            bytes = co_await qCoro(device).readAll();
        }
    } else if (value.typeId() == QMetaType::QByteArray) {
        bytes = value.toByteArray();
    } else {
        co_return std::nullopt;
    }
    // There is no name or path to take an extension from, so the constructor goes on to detect the
    // type from these bytes.
    co_return SelectedFile(QString(), {.size = bytes.size(), .bytes = bytes});
}

SelectedFile SelectedFile::copyWith(std::optional<QByteArray> bytes) const {
    // New bytes replace the content, so the picker's handle and the content type, which describe
    // the old content, are left behind. Name and path stay, and the extension is still derived
    // from them.
    if (bytes) {
        const qint64 length = bytes->size();
        return SelectedFile(_d->name, {.fullPath = _d->fullPath, .size = length, .bytes = std::move(bytes)});
    }
    return SelectedFile(_d->name, {.fullPath = _d->fullPath,
                                   .size = _d->size,
                                   .bytes = _d->bytes,
                                   .pickedFile = _d->pickedFile,
                                   .mimeType = _d->mimeType});
}

QCoro::Task<std::optional<QByteArray>> SelectedFile::getBytes() const {
    // Passes a copy, so the read can go on even if this object is destroyed meanwhile.
    return readBytes(*this);
}

// Bytes in memory decide the size; otherwise the cached value, then the size given at
// construction. A missing or negative result is measured on disk when the path is not a web
// address.
QCoro::Task<qint64> SelectedFile::getSize() const {
    auto& d = *_d;
    if (d.bytes) {
        d.cachedSize = d.bytes->size();
    } else if (!d.cachedSize) {
        d.cachedSize = d.size;
    }
    if ((!d.cachedSize || *d.cachedSize < 0) && !d.fullPath.isEmpty() && !isUrl(d.fullPath)) {
        d.cachedSize = SelectedFileExtension::localFileSize(*this);
    }
    // Treat any negative result as unknown, not just -1: a web address made from a text of 30
    // characters still reports -30.
    co_return d.cachedSize.value_or(-1);
}

// The same non-empty path is enough for equality, whatever the content. Otherwise the given sizes
// must agree and both files must hold equal bytes in memory; nothing is read or downloaded to find
// out.
bool SelectedFile::operator==(const SelectedFile& other) const {
    const State& a = *_d;
    const State& b = *other._d;
    if (!a.fullPath.isEmpty() && a.fullPath == b.fullPath) {
        return true;
    }
    // Has an effect only once getSize has run on both files, as cachedSize is unset before that.
    if (a.cachedSize && b.cachedSize && *a.cachedSize > 0 && *b.cachedSize > 0 && *a.cachedSize != *b.cachedSize) {
        return false;
    }
    if (a.size != b.size) {
        return false;
    }
    return a.bytes && b.bytes && *a.bytes == *b.bytes;
}

QString SelectedFile::toString() const {
    return _d->fullPath + QStringLiteral(", size: ") + (_d->size ? QString::number(*_d->size) : QStringLiteral("null"));
}

bool SelectedFileExtension::isLocalFile(const SelectedFile& file) {
    // Says what kind of address it is, not that the file exists or may be read.
    return !file.fullPath().isEmpty() && !isUrl(file.fullPath()) && !isBlobUrl(file.fullPath());
}

// Doubles as the permission check: reading, previewing and getImageFile rely on -1 for a path that
// is not local or not allowed, so keep the test ahead of any disk access.
qint64 SelectedFileExtension::localFileSize(const SelectedFile& file) {
    if (!isLocalFile(file) || !LocalFileAccess::mayRead(file.fullPath())) {
        return -1;
    }
    return PlatformImportUtil::getFileSize(file.fullPath());
}

bool SelectedFileExtension::isWebFile(const SelectedFile& file) {
    // Blob addresses count here but not in isWebRemoteFile, so readBytes does not try to download
    // them.
    return isUrl(file.fullPath()) || isBlobUrl(file.fullPath());
}

bool SelectedFileExtension::isWebRemoteFile(const SelectedFile& file) {
    return isUrl(file.fullPath());
}

bool SelectedFileExtension::isImage(const SelectedFile& file) {
    // Depends on extName(), so the answer can change from false to true once background detection
    // has finished.
    return isImageExt(file.extName());
}

bool SelectedFileExtension::isVideo(const SelectedFile& file) {
    return isVideoExt(file.extName());
}

bool SelectedFileExtension::isAudio(const SelectedFile& file) {
    return isAudioExt(file.extName());
}

QUrl SelectedFileExtension::fullPathUri(const SelectedFile& file) {
    return PlatformImportUtil::parseUri(file.fullPath()).value_or(QUrl());
}

QCoro::Task<QImage> SelectedFileExtension::getImageSource(SelectedFile file) {
    const auto bytes = co_await file.getBytes();
    if (!bytes) {
        co_return QImage();
    }
    // Bytes that do not decode give a null image too, so a caller sees a failed read and a broken
    // picture alike.
    co_return QImage::fromData(*bytes);
}

QCoro::Task<std::optional<UploadFilePart>> SelectedFileExtension::getMultipartFileAsnyc(SelectedFile file,
                                                                                        std::optional<int> width,
                                                                                        std::optional<int> height) {
    const auto bytes = co_await file.getBytes();
    if (!bytes) {
        co_return std::nullopt;
    }
    UploadFilePart part;
    // resizeImageBytes takes the height first. No maximum size is passed, so the bytes change only
    // when a width is given.
    part.bytes = ImageUtil::resizeImageBytes(*bytes, height, width);
    part.fileName = file.name();
    if (part.fileName.isEmpty()) {
        part.fileName = QString::number(Clock::instance().now().toMSecsSinceEpoch() * 1000);
    }
    if (FileUtil::getExtName(part.fileName).isEmpty()) {
        // The extension may be known only from the content, and the background step may not have
        // finished yet.
        file.noteContent(*bytes);
        if (!file.extName().isEmpty()) {
            part.fileName += u'.' + file.extName();
        }
    }
    // Looked up from the final name and the bytes actually sent, since resizing may have turned
    // another format into JPEG.
    part.contentType = QMimeDatabase().mimeTypeForFileNameAndData(part.fileName, part.bytes).name();
    co_return part;
}

bool SelectedFileExtension::hasImagePreview(const SelectedFile& file) {
    if (isVideo(file) || isAudio(file)) {
        return false;
    }
    // A file of unknown extension still qualifies if its content can be reached; whether it
    // decodes is not tested here.
    return isWebFile(file) || localFileSize(file) >= 1 || file.bytes() || file.pickedFile();
}

QCoro::Task<std::optional<QByteArray>> getImageBytes(QVariant value, ImageBytesOptions options) {
    std::optional<QByteArray> bytes;
    if (value.isValid()) {
        if (const auto file = co_await SelectedFile::fromAny(value)) {
            bytes = co_await file->getBytes();
        }
    }
    // The default image stands in both for a value that gave nothing and for one that gave empty
    // bytes.
    if (options.defaultImage.isValid() && (!bytes || bytes->isEmpty())) {
        if (const auto file = co_await SelectedFile::fromAny(options.defaultImage)) {
            bytes = co_await file->getBytes();
        }
    }
    // The maximum size triggers one re-encoding and is not checked again afterwards: 3,000,000
    // bytes against a limit of 2,000,000 are resized to the given width and height, whatever size
    // that gives.
    if (bytes && options.maxSize && bytes->size() > *options.maxSize) {
        co_return ImageUtil::resizeImageBytes(*bytes, options.height, options.width, {.maxSize = options.maxSize});
    }
    co_return bytes;
}

QCoro::Task<QString> getImageFile(QVariant value, QString extName) {
    const auto file = co_await SelectedFile::fromAny(value);
    if (!file) {
        co_return QString();
    }
    // A readable local file is returned under its own path, without a copy; other sources are
    // written to a cache file below.
    if (SelectedFileExtension::localFileSize(*file) > 0) {
        co_return file->fullPath();
    }
    const auto bytes = co_await getImageBytes(QVariant::fromValue(*file));
    if (!bytes || bytes->isEmpty()) {
        co_return QString();
    }
    QString path;
    try {
        path = co_await PathUtils::getCacheFileFullPath(extName);
        PlatformImportUtil::writeFileBytesSync(path, *bytes);
    } catch (const std::exception& error) {
        Log::e(error);
        co_return QString();
    }
    // Granted after the write has succeeded, so that later reads by this path pass LocalFileAccess
    // wherever the cache file lies.
    LocalFileAccess::grantRead(path);
    co_return path;
}
