/*
 * Builds picture items from selected files, finds their extension and sizes the gallery's list.
 */
#include "common/utils/media/image_item.h"

#include "common/utils/files/file_util.h"

ImageItem::ImageItem(QString path, std::optional<QByteArray> bytes, QString extName)
    : path(std::move(path)), bytes(std::move(bytes)), extName(std::move(extName)) {}

QCoro::Task<std::shared_ptr<ImageItem>> ImageItem::formSelectedFile(SelectedFile file) {
    std::optional<QByteArray> bytes;
    // A file with a path and no bytes in memory gets an item without bytes, so nothing is
    // downloaded or read from disk here for it.
    if (file.fullPath().isEmpty() || (file.bytes() && !file.bytes()->isEmpty())) {
        bytes = co_await file.getBytes();
    }
    co_return std::make_shared<ImageItem>(file.fullPath(), bytes, file.extName());
}

QString ImageItem::trueExtName() const {
    if (!extName.isEmpty()) {
        return extName;
    }
    if (sourceFile && !sourceFile->extName().isEmpty()) {
        return sourceFile->extName();
    }
    return FileUtil::parseExtName(path);
}

void ImageItemList::setLength(int length) {
    // A negative length counts as 0; cast directly to size_t it would become a huge size.
    _items.resize(static_cast<size_t>(std::max(0, length)));
}
