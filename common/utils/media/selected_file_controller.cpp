#include "common/utils/media/selected_file_controller.h"

#include "common/utils/media/asset_util.h"
#include "common/utils/media/image_preview_view.h"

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

QWidget* SelectedFileController::toImageView(QWidget* parent) {
    auto* view = new ImagePreviewView(ImagePreviewView::Fit::contain, parent);
    view->load(toImageSource());
    observeReactive(view, {&_changeCount}, [this, view] { view->load(toImageSource()); });
    return view;
}
