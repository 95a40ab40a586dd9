/*
 * Asks the user for a picture, a video or a file and hands the result on as SelectedFile values.
 * The image and media dialogs of FileDialogUtil go to the current MediaPickerPresenter, by default
 * a WidgetMediaPicker, which comes back to FileDialogUtil for the choice of source and then for
 * the camera, the file dialog or the gallery video. Results differ in kind: no value when no
 * source was chosen, permission was refused or nothing was captured, but an empty list when a file
 * selection gave nothing.
 */
#include "common/ui/picker_file/file_dialog_util.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/ui/picker_file/media_capture.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QFileInfo>

namespace {

// A picked or captured local file: readable for the rest of the run, its size from the file system.
SelectedFile localFile(const QString& path, const QString& name) {
    LocalFileAccess::grantRead(path);
    const QFileInfo info(path);
    // A file that does not exist gets no size at all, which keeps it apart from an empty file with
    // size 0.
    return SelectedFile(name, {.fullPath = path, .size = info.exists() ? std::optional<qint64>(info.size()) : std::nullopt});
}

// Texts and icons keep the order of the sources, because getImageSourceDialog() uses the chosen
// index to look up the source in the same list.
IconTextSelectOptions sourceChooser(const QList<std::pair<MediaSource, MediaSourceItem>>& sources, const QString& title) {
    IconTextSelectOptions options;
    QList<SelectIcon> icons;
    for (const auto& [source, item] : sources) {
        options.texts << item.label;
        icons << item.icon;
    }
    options.icons = icons;
    options.title = title.isEmpty() ? KitText::chooseImage.text() : title;
    return options;
}

}  // namespace

const QStringList& FileDialogUtil::desktopMediaExtensions() {
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("bmp"), QStringLiteral("gif"),  QStringLiteral("avi"),
                                        QStringLiteral("flv"), QStringLiteral("mkv"),  QStringLiteral("mov"),
                                        QStringLiteral("mp4"), QStringLiteral("mpeg"), QStringLiteral("webm"),
                                        QStringLiteral("wmv")};
    return extensions;
}

QCoro::Task<std::optional<MediaSource>> FileDialogUtil::getImageSourceDialog(bool withVideo, QString title) {
    const auto sources = getMediaSourceItems(withVideo);
    // With a single source there is nothing to choose, so it is returned without a dialog.
    if (sources.size() == 1) {
        co_return sources.first().first;
    }
    QCoro::Task<std::optional<int>> chooser = ShowDialog::showIconTextSelectDialog(sourceChooser(sources, title));
    const std::optional<int> index = co_await std::move(chooser);
    if (!index || *index < 0 || *index >= sources.size()) {
        co_return std::nullopt;
    }
    co_return sources.at(*index).first;
}

QCoro::Task<std::optional<SelectedFile>> FileDialogUtil::singleImagePickerDialog(QString title,
                                                                                 std::optional<double>) {
    // A presenter must not call this method or multiMediaPickerDialog() of FileDialogUtil while it
    // is the current one: the call would come straight back to it.
    return MediaPickerPresenter::current().singleImagePickerDialog(std::move(title));
}

QCoro::Task<std::optional<QList<SelectedFile>>> FileDialogUtil::multiMediaPickerDialog(
    bool allowMultiple, bool withVideo, QString title, std::optional<std::chrono::seconds> maxDuration) {
    return MediaPickerPresenter::current().multiMediaPickerDialog(allowMultiple, withVideo, std::move(title),
                                                                  maxDuration);
}

QCoro::Task<QList<SelectedFile>> FileDialogUtil::filePickerDialog(bool allowMultiple, QString dialogTitle,
                                                                  PickFileKind kind) {
    FileSelectRequest request{.title = std::move(dialogTitle), .kind = kind, .multiple = allowMultiple};
    // On the desktop the media kind becomes custom with an explicit list of extensions; other
    // kinds, and media elsewhere, go to the dialog unchanged.
    if (PlatformUtil::isDesktop() && kind == PickFileKind::media) {
        request.kind = PickFileKind::custom;
        request.extensions = desktopMediaExtensions();
    }
    QList<SelectedFile> files;
    try {
        QCoro::Task<QStringList> selecting = FileSelectDialog::current().selectFiles(std::move(request));
        const QStringList paths = co_await std::move(selecting);
        for (const QString& path : paths) {
            if (!path.isEmpty()) {
                files.append(localFile(path, QFileInfo(path).fileName()));
            }
        }
    } catch (const std::exception& error) {
        // A failure is logged and ends in an empty list, dropping files already gathered, so the
        // caller cannot tell it from a selection without files.
        Log::e(QStringLiteral("filePickerDialog: ") + QString::fromUtf8(error.what()));
        co_return QList<SelectedFile>();
    }
    co_return files;
}

QCoro::Task<std::optional<SelectedFile>> FileDialogUtil::cameraImagePicker(bool video,
                                                                           std::optional<std::chrono::seconds> maxDuration) {
    // A refused permission and a capture without a path both give no value. An exception from the
    // capture is not caught here and reaches the awaiting caller.
    if (!co_await PermissionUtil::requestCamera()) {
        co_return std::nullopt;
    }
    QCoro::Task<QString> capture = video ? MediaCapture::current().recordVideo(maxDuration) : MediaCapture::current().takePhoto();
    const QString path = co_await std::move(capture);
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    // Name and path are both the captured file's path.
    co_return localFile(path, path);
}

// Gives a list of one video at most; when nothing was picked or the picking threw, the list is
// empty.
QCoro::Task<QList<SelectedFile>> FileDialogUtil::mediaPickerDialog(bool) {
    QList<SelectedFile> files;
    try {
        QCoro::Task<QString> picking = MediaCapture::current().pickGalleryVideo();
        const QString path = co_await std::move(picking);
        if (!path.isEmpty()) {
            // The platform's own idea of the name, whatever separator the path uses.
            files.append(localFile(path, QFileInfo(path).fileName()));
        }
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("mediaPickerDialog: ") + QString::fromUtf8(error.what()));
    }
    co_return files;
}

// The registry is asked on each call, so a presenter registered later is used from the next call
// on. The static picker is the fallback and lives as long as the returned reference needs.
MediaPickerPresenter& MediaPickerPresenter::current() {
    static WidgetMediaPicker widgets;
    return ServiceRegistry::instance().findOr<MediaPickerPresenter>(widgets);
}

QCoro::Task<std::optional<SelectedFile>> WidgetMediaPicker::singleImagePickerDialog(QString title) {
    QCoro::Task<std::optional<QList<SelectedFile>>> picking = multiMediaPickerDialog(false, false, std::move(title), std::nullopt);
    const std::optional<QList<SelectedFile>> files = co_await std::move(picking);
    // The list can be present but empty, when the file dialog gave nothing, and first() needs an
    // element; both cases become no value.
    if (!files || files->isEmpty()) {
        co_return std::nullopt;
    }
    co_return files->first();
}

// The title is taken by value because it is used again after the first co_await, when a caller's
// string might be gone. Callers have to treat both no value and an empty list as nothing picked.
QCoro::Task<std::optional<QList<SelectedFile>>> WidgetMediaPicker::multiMediaPickerDialog(
    bool allowMultiple, bool withVideo, QString title, std::optional<std::chrono::seconds> maxDuration) {
    QCoro::Task<std::optional<MediaSource>> choosing = FileDialogUtil::getImageSourceDialog(withVideo, title);
    const std::optional<MediaSource> source = co_await std::move(choosing);
    if (!source) {
        co_return std::nullopt;
    }
    switch (*source) {
    case MediaSource::cameraImage:
    case MediaSource::cameraVideo: {
        const bool video = *source == MediaSource::cameraVideo;
        QCoro::Task<std::optional<SelectedFile>> capture =
            FileDialogUtil::cameraImagePicker(video, video ? maxDuration : std::nullopt);
        const std::optional<SelectedFile> file = co_await std::move(capture);
        if (!file) {
            co_return std::nullopt;
        }
        co_return QList<SelectedFile>{*file};
    }
    case MediaSource::filePicker: {
        if (!co_await PermissionUtil::requestGallery()) {
            co_return std::nullopt;
        }
        // Videos are offered only when asked for and on native mobile or the desktop; otherwise
        // the dialog is limited to images. On the desktop, media is then turned into the custom
        // kind by filePickerDialog().
        const bool media = withVideo && (PlatformUtil::isNativeMobile() || PlatformUtil::isDesktop());
        QCoro::Task<QList<SelectedFile>> picking =
            FileDialogUtil::filePickerDialog(allowMultiple, title, media ? PickFileKind::media : PickFileKind::image);
        co_return co_await std::move(picking);
    }
    case MediaSource::videoPicker: {
        if (!co_await PermissionUtil::requestGallery()) {
            co_return std::nullopt;
        }
        QCoro::Task<QList<SelectedFile>> picking = FileDialogUtil::mediaPickerDialog(allowMultiple);
        co_return co_await std::move(picking);
    }
    }
    // The cases above all return, so this is reached only for a value that the switch does not
    // list.
    co_return std::nullopt;
}
