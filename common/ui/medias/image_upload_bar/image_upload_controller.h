#pragma once

#include "common/utils/media/selected_file.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// The pictures and videos gathered for a charge before it is sent, with the thumbnail of each, and
// the rules for adding them: at most nine, no duplicates, nothing but pictures of 30 MiB or more.
// The owner keeps it (and the two path lists it hands to the change callback); a bar shows it.
class ImageUploadController : public QObject {
    Q_OBJECT
public:
    static constexpr int maxCount = 9;
    static constexpr qint64 maxNonPictureBytes = 30LL * 1024 * 1024;
    static constexpr int maxVideoSeconds = 30;
    static constexpr const char* otherFileThumbnail = "assets/images/logo.png";

    using ChangeCallback = std::function<void(ImageUploadController& controller)>;

    // `thumbImages` pairs with `images` by position. A shorter list is the form thumbImagesPathList
    // gives, without entries for videos: its thumbnails are matched to the entries that are not
    // videos, in order, so a restored charge keeps each thumbnail beside its own picture.
    explicit ImageUploadController(QList<SelectedFile> images = {}, ChangeCallback onChanged = {},
                                   QList<std::optional<SelectedFile>> thumbImages = {}, QObject* parent = nullptr);

    const QList<SelectedFile>& images() const { return _images; }
    const QList<std::optional<SelectedFile>>& thumbImages() const { return _thumbImages; }

    // Opens the media picker (unless nine are held already) and adds what was picked, in order,
    // until nine are held. Notifies once when anything was added; gives the number added.
    QCoro::Task<int> tapUploadButton();
    // Takes `file` unless it is a duplicate, or not a picture and 30 MiB or larger (or of a size that
    // cannot be found). Does not notify.
    QCoro::Task<bool> add(SelectedFile file);
    void remove(int index);
    void clear();
    // Moves the entry at `from` to where it was dropped: `to` counts positions before the entry is
    // taken out.
    void doReorder(int from, int to);

    // The change callback, then the bar's rebuild hook.
    void doValueChanged();
    void doSetState();
    void setRebuildHook(std::function<void()> hook) { _rebuild = std::move(hook); }
    bool hasRebuildHook() const { return static_cast<bool>(_rebuild); }

    // The thumbnail view of the entry at `index`.
    QWidget* getThumbWidget(int index, QWidget* parent = nullptr) const;
    // Opens the gallery on every entry at `index`, with its header.
    QCoro::Task<void> showGallery(int index);

    QStringList imagesPathList() const;
    QStringList thumbImagesPathList() const;

    // None for a video, the file itself for a picture, the logo for anything else.
    static std::optional<SelectedFile> thumbnailOf(const SelectedFile& file);
    static bool isDuplicate(const SelectedFile& held, const SelectedFile& file);

private:
    void _notify();

    QList<SelectedFile> _images;
    QList<std::optional<SelectedFile>> _thumbImages;
    ChangeCallback _onChanged;
    std::function<void()> _rebuild;
};
