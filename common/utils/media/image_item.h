#pragma once

#include "common/utils/media/selected_file.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One picture of a gallery or an upload row. Items are shared (the gallery marks the one whose
// source file the user asked to see).
class ImageItem {
public:
    ImageItem() = default;
    ImageItem(QString path, std::optional<QByteArray> bytes, QString extName);

    QString path;  // web address, local path or asset path
    std::optional<QByteArray> bytes;
    QString extName;
    std::optional<SelectedFile> sourceFile;
    bool sourceShown = false;

    // An item of the file's path and extension; bytes are read when the file has no path, else kept
    // only when it holds non-empty bytes in memory.
    static QCoro::Task<std::shared_ptr<ImageItem>> formSelectedFile(SelectedFile file);

    // extName, else the source file's, else the extension of the path.
    QString trueExtName() const;
};

// Gallery rows: entries may be empty, and setting a longer length adds empty entries.
class ImageItemList {
public:
    int length() const { return static_cast<int>(_items.size()); }
    void setLength(int length);
    const std::shared_ptr<ImageItem>& operator[](int index) const { return _items.at(static_cast<size_t>(index)); }
    std::shared_ptr<ImageItem>& operator[](int index) { return _items.at(static_cast<size_t>(index)); }
    void add(std::shared_ptr<ImageItem> item) { _items.push_back(std::move(item)); }

private:
    std::vector<std::shared_ptr<ImageItem>> _items;
};
