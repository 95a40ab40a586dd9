#pragma once

#include "common/ui/picker_file/file_select_dialog.h"
#include "common/ui/picker_file/media_source.h"
#include "common/utils/media/selected_file.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// How the user picks pictures and videos: the source chooser (skipped where the file selection
// dialog is the only source, as on the desktop), then the camera, the file selection dialog or the
// gallery. Files come back as SelectedFile records holding name, path and size, never their bytes.
//
// singleImagePickerDialog and multiMediaPickerDialog are what screens and controllers call; they go
// through the MediaPickerPresenter registered in the ServiceRegistry, else the steps below.
class FileDialogUtil {
public:
    // The thirteen extensions the desktop offers for media, in this order.
    static const QStringList& desktopMediaExtensions();

    // The source: the only one at once, else the user's choice from the icon-and-text chooser
    // ("选择图片" / "Choose an image" unless titled); null when the chooser is closed.
    static QCoro::Task<std::optional<MediaSource>> getImageSourceDialog(bool withVideo, QString title = {});
    // One picture; null when nothing was picked. `aspectRatio` is accepted and not applied.
    static QCoro::Task<std::optional<SelectedFile>> singleImagePickerDialog(QString title = {},
                                                                            std::optional<double> aspectRatio = {});
    // Pictures (and videos when `withVideo`); null when the source chooser was closed or a permission
    // was refused, an empty list when the dialog was cancelled.
    static QCoro::Task<std::optional<QList<SelectedFile>>> multiMediaPickerDialog(
        bool allowMultiple, bool withVideo, QString title = {},
        std::optional<std::chrono::seconds> maxDuration = std::nullopt);
    // The file selection dialog. On the desktop the media kind becomes the custom kind with the
    // thirteen extensions. Nothing chosen, and any failure (logged), give an empty list.
    static QCoro::Task<QList<SelectedFile>> filePickerDialog(bool allowMultiple, QString dialogTitle, PickFileKind kind);
    // A photo, or a video of at most `maxDuration`; null without the camera permission (always, off
    // Android and iOS) or when nothing was taken.
    static QCoro::Task<std::optional<SelectedFile>> cameraImagePicker(
        bool video = false, std::optional<std::chrono::seconds> maxDuration = std::nullopt);
    // One video from the gallery; failures are logged and give what was gathered so far.
    static QCoro::Task<QList<SelectedFile>> mediaPickerDialog(bool allowMultiple);
};

// The two pickers controllers call, as a replaceable service (tests register a scripted one).
class MediaPickerPresenter {
public:
    virtual ~MediaPickerPresenter() = default;

    static MediaPickerPresenter& current();

    virtual QCoro::Task<std::optional<SelectedFile>> singleImagePickerDialog(QString title) = 0;
    virtual QCoro::Task<std::optional<QList<SelectedFile>>> multiMediaPickerDialog(
        bool allowMultiple, bool withVideo, QString title, std::optional<std::chrono::seconds> maxDuration) = 0;
};

// The kit's steps: source chooser, permission, file selection dialog or capture.
class WidgetMediaPicker : public MediaPickerPresenter {
public:
    QCoro::Task<std::optional<SelectedFile>> singleImagePickerDialog(QString title) override;
    QCoro::Task<std::optional<QList<SelectedFile>>> multiMediaPickerDialog(
        bool allowMultiple, bool withVideo, QString title, std::optional<std::chrono::seconds> maxDuration) override;
};
