#pragma once

#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/rx.h"

#include <QImage>
#include <QObject>

#include <optional>

// Holds the one file of a form's picture field (an avatar, a cover). Every assignment counts as a
// change, even of an equal file, so views showing it always reload.
class SelectedFileController : public QObject {
    Q_OBJECT
public:
    // The picture shown when nothing is selected (the common image view's default picture).
    static constexpr const char* defaultImageAsset = "assets/images/default_image.png";

    using QObject::QObject;

    const std::optional<SelectedFile>& selectedFile() const { return _selectedFile.value(); }
    void setSelectedFile(std::optional<SelectedFile> file);
    int changeCount() const { return _changeCount.value(); }
    // Changes with every selection: views showing the selection observe it.
    const Rx<int>& changes() const { return _changeCount; }

    // The selected file's picture, or the default picture when none is selected.
    QCoro::Task<QImage> toImageSource() const;

private:
    Rx<std::optional<SelectedFile>> _selectedFile;
    Rx<int> _changeCount{0};
};
