/*
 * Keeps two parallel lists, the gathered files and their optional thumbnails, in which the same
 * index means the same entry, so each change is made to both. Picking files goes through the
 * dialog and then through the add rules one file at a time, with a toast for each refusal. Changes
 * end in one notification step, which calls the owner's callback and then the bar's rebuild hook.
 * Adding a file directly leaves that step to the caller. The path lists are read out for the
 * owner, and the thumbnail one can be fed back to the constructor.
 */
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"

#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/video/media_thumb_image.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/image_item.h"
#include "common/ui/toast/toast_utils.h"

namespace {

QString limitText() {
    return KitText::uploadLimit.text().arg(ImageUploadController::maxCount);
}

}  // namespace

// Brings `thumbImages` to the length of `images`, since the other methods use one index for both
// lists.
ImageUploadController::ImageUploadController(QList<SelectedFile> images, ChangeCallback onChanged,
                                             QList<std::optional<SelectedFile>> thumbImages, QObject* parent)
    : QObject(parent), _images(std::move(images)), _onChanged(std::move(onChanged)) {
    // Enough thumbnails for every entry means they pair by position; surplus ones at the end are
    // ignored.
    if (thumbImages.size() >= _images.size()) {
        for (int i = 0; i < _images.size(); ++i) {
            _thumbImages.append(thumbImages.at(i));
        }
        return;
    }
    // The shorter form leaves videos out: the thumbnails belong to the other entries in order.
    int next = 0;
    // With images [video, A, B] and thumbnails [a, b], the video gets none and `next` stays at 0,
    // so A takes a and B takes b. Entries left over once the thumbnails run out get none as well.
    for (const SelectedFile& file : _images) {
        if (SelectedFileExtension::isVideo(file) || next >= thumbImages.size()) {
            _thumbImages.append(std::nullopt);
        } else {
            _thumbImages.append(thumbImages.at(next++));
        }
    }
}

std::optional<SelectedFile> ImageUploadController::thumbnailOf(const SelectedFile& file) {
    if (SelectedFileExtension::isVideo(file)) {
        return std::nullopt;
    }
    if (SelectedFileExtension::isImage(file)) {
        return file;
    }
    // The logo stands for a file that is neither picture nor video; its size is given as -1, the
    // value used here for an unknown size.
    const QString logo = QString::fromLatin1(otherFileThumbnail);
    return SelectedFile(logo, {.fullPath = logo, .size = -1});
}

bool ImageUploadController::isDuplicate(const SelectedFile& held, const SelectedFile& file) {
    // The same non-empty path; or sizes that allow it, equal declared sizes and the same bytes.
    return held == file;
}

QCoro::Task<int> ImageUploadController::tapUploadButton() {
    if (_images.size() >= maxCount) {
        ToastUtils::waring(limitText());
        co_return 0;
    }
    QCoro::Task<std::optional<QList<SelectedFile>>> picking =
        FileDialogUtil::multiMediaPickerDialog(true, true, QString(), std::chrono::seconds(maxVideoSeconds));
    const std::optional<QList<SelectedFile>> picked = co_await std::move(picking);
    if (!picked || picked->isEmpty()) {
        co_return 0;
    }
    int taken = 0;
    // The limit is checked before each file because `add` may have filled the last place. With 7
    // held and 4 new files picked, two are taken, the third meets the limit, the toast appears
    // once and the loop ends with 2. A refused file takes no place, so the next one still gets its
    // chance.
    for (int i = 0; i < picked->size(); ++i) {
        if (_images.size() >= maxCount) {
            ToastUtils::waring(limitText());
            break;
        }
        QCoro::Task<bool> adding = add(picked->at(i));
        const bool took = co_await std::move(adding);
        taken += took ? 1 : 0;
    }
    // One notification covers the whole batch, so the owner and the bar do not react to each file;
    // when every file was refused nothing changed and nobody is told.
    if (taken > 0) {
        _notify();
    }
    co_return taken;
}

// Checks for a duplicate first, so a file already held is refused before its size is looked up.
// `file` is taken by value because the coroutine still needs it after the wait for the size.
QCoro::Task<bool> ImageUploadController::add(SelectedFile file) {
    for (const SelectedFile& held : _images) {
        if (isDuplicate(held, file)) {
            ToastUtils::toast(KitText::uploadDuplicate.text());
            co_return false;
        }
    }
    QCoro::Task<qint64> sizing = file.getSize();
    const qint64 size = co_await std::move(sizing);
    const bool picture = SelectedFileExtension::isImage(file);
    // A file other than a picture must be shown to be under the limit: one whose size cannot be
    // found even from the disk (-1) could be of any size, so it is refused like a large one.
    if (!picture && (size < 0 || size >= maxNonPictureBytes)) {
        ToastUtils::toast(KitText::uploadTooLarge.text());
        co_return false;
    }
    // Both lists grow together, which keeps their indices matched.
    _images.append(file);
    _thumbImages.append(thumbnailOf(file));
    co_return true;
}

// An index outside the list is ignored and nobody is notified.
void ImageUploadController::remove(int index) {
    if (index < 0 || index >= _images.size()) {
        return;
    }
    _images.removeAt(index);
    _thumbImages.removeAt(index);
    _notify();
}

void ImageUploadController::clear() {
    _images.clear();
    _thumbImages.clear();
    _notify();
}

void ImageUploadController::doReorder(int from, int to) {
    Log::d(QStringLiteral("old:") + QString::number(from) + QStringLiteral(" ---> new:") + QString::number(to));
    if (from < 0 || from >= _images.size()) {
        return;
    }
    // Taking the entry out shifts the later ones down by one, so a move to the right lands one
    // lower: in [A, B, C, D], from 0 to 3 gives target 2 and [B, C, A, D], while from 3 to 1 keeps
    // target 1. The clamp's upper bound cannot be negative, as the check on `from` has ruled out
    // an empty list.
    const int target = std::clamp(to > from ? to - 1 : to, 0, static_cast<int>(_images.size()) - 1);
    _images.move(from, target);
    _thumbImages.move(from, target);
    _notify();
}

void ImageUploadController::doValueChanged() {
    if (_onChanged) {
        _onChanged(*this);
    }
}

void ImageUploadController::doSetState() {
    if (_rebuild) {
        _rebuild();
    }
}

// The owner hears of the change before the bar redraws, so whatever the callback updates is in
// place when the rebuild hook runs.
void ImageUploadController::_notify() {
    doValueChanged();
    doSetState();
}

// Gives nullptr for an index outside the list. Without a `parent` the caller owns the new view.
QWidget* ImageUploadController::getThumbWidget(int index, QWidget* parent) const {
    if (index < 0 || index >= _images.size()) {
        return nullptr;
    }
    const std::optional<SelectedFile> thumb = index < _thumbImages.size() ? _thumbImages.at(index) : std::nullopt;
    return new MediaThumbImage(thumb, _images.at(index), parent);
}

QCoro::Task<void> ImageUploadController::showGallery(int index) {
    ImageItemList items;
    // The loop can be suspended at each wait, and the list may change meanwhile; iterating over a
    // copy keeps the iterators valid and the gallery on the entries held at the call.
    const QList<SelectedFile> files = _images;
    for (const SelectedFile& file : files) {
        QCoro::Task<std::shared_ptr<ImageItem>> making = ImageItem::formSelectedFile(file);
        std::shared_ptr<ImageItem> item = co_await std::move(making);
        items.add(item);
    }
    gotoImageGallery(items, index, true);
}

// Entries without a path are left out, so positions here need not match those in `images()`.
QStringList ImageUploadController::imagesPathList() const {
    QStringList out;
    for (const SelectedFile& file : _images) {
        if (!file.fullPath().isEmpty()) {
            out.append(file.fullPath());
        }
    }
    return out;
}

// Videos carry no thumbnail and drop out, which gives the shorter form that the constructor
// matches back to the entries that are not videos.
QStringList ImageUploadController::thumbImagesPathList() const {
    QStringList out;
    for (const auto& thumb : _thumbImages) {
        if (thumb && !thumb->fullPath().isEmpty()) {
            out.append(thumb->fullPath());
        }
    }
    return out;
}
