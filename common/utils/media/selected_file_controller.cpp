/*
 * Keeps the chosen file and a counter raised after it, so whoever reacts to the counter reads the
 * new file; the picture falls back to a bundled asset when nothing is chosen.
 */
#include "common/utils/media/selected_file_controller.h"

#include "common/utils/media/asset_util.h"

void SelectedFileController::setSelectedFile(std::optional<SelectedFile> file) {
    _selectedFile.update([&](std::optional<SelectedFile>& value) { value = std::move(file); });
    _changeCount.set(_changeCount.value() + 1);
}

QCoro::Task<QImage> SelectedFileController::toImageSource() const {
    if (const auto file = _selectedFile.value()) {
        return SelectedFileExtension::getImageSource(*file);
    }
    return []() -> QCoro::Task<QImage> { co_return QImage(assetFilePath(QString::fromLatin1(defaultImageAsset))); }();
}
