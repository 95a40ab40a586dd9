/*
 * Builds a fixed-size thumbnail out of child widgets. The constructor settles whether the
 * selection counts as a video, then which file can supply a picture, and makes a preview from that
 * file; a video left without a preview gets a paused player instead, and a video has an icon on
 * top in both cases. The order matters, since the later steps read the results of the earlier
 * ones.
 */
#include "common/ui/medias/video/media_thumb_image.h"

#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/medias/video/video_player.h"
#include "common/utils/runtime/guarded_task.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The preview of a file that holds a picture: a web address, a path (an asset or a picked file),
// or bytes in memory. None for videos and sounds.
UrlImage* previewOf(const SelectedFile& file, QWidget* parent) {
    if (SelectedFileExtension::isVideo(file) || SelectedFileExtension::isAudio(file)) {
        return nullptr;
    }
    UrlImageOptions options;
    options.width = MediaThumbImage::side;
    options.height = MediaThumbImage::side;
    options.radius = MediaThumbImage::radius;
    options.fit = BoxFit::cover;
    // The path goes first; bytes in memory are looked at just for a file without one.
    if (!file.fullPath().isEmpty()) {
        options.url = file.fullPath();
        return new UrlImage(options, parent);
    }
    if (!file.bytes() || file.bytes()->isEmpty()) {
        return nullptr;
    }
    // This view starts without a url and gets its picture later through showImage, once the bytes
    // are decoded.
    auto* view = new UrlImage(options, parent);
    const QByteArray bytes = *file.bytes();
    QPointer<UrlImage> guard(view);
    // The view and the bytes are passed as parameters, not captures: a coroutine copies its
    // parameters into its own frame, while captures would die with the temporary lambda as the
    // decoding still runs.
    startGuarded(
        [](QPointer<UrlImage> view, QByteArray bytes) -> QCoro::Task<void> {
            QCoro::Task<QImage> decoding = ImageLoading::decode(bytes, QSize(80, 80));
            const QImage image = co_await std::move(decoding);
            // The view may have been deleted during the decoding; the QPointer is null then and
            // the picture is dropped.
            if (view) {
                view->showImage(image);
            }
        }(guard, bytes),
        QStringLiteral("MediaThumbImage"));
    return view;
}

}  // namespace

bool MediaThumbImage::chooseIsVideo(const std::optional<SelectedFile>& thumbnail, const SelectedFile& media) {
    if (thumbnail && SelectedFileExtension::isVideo(*thumbnail)) {
        return true;
    }
    return SelectedFileExtension::isVideo(media);
}

std::optional<SelectedFile> MediaThumbImage::choosePictureSource(const std::optional<SelectedFile>& thumbnail,
                                                                 const SelectedFile& media, bool isVideo) {
    if (thumbnail && SelectedFileExtension::isImage(*thumbnail)) {
        return thumbnail;
    }
    if (SelectedFileExtension::isImage(media)) {
        return media;
    }
    // What is returned here need not hold a picture: for a sound, or a file with neither path nor
    // bytes, previewOf still gives nullptr.
    if (!isVideo) {
        return thumbnail ? thumbnail : std::optional<SelectedFile>(media);
    }
    return std::nullopt;
}

MediaThumbImage::MediaThumbImage(std::optional<SelectedFile> thumbnail, SelectedFile media, QWidget* parent)
    : QWidget(parent), _isVideo(chooseIsVideo(thumbnail, media)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    _pictureSource = choosePictureSource(thumbnail, media, _isVideo);
    if (_pictureSource) {
        _preview = previewOf(*_pictureSource, this);
    }
    if (!_isVideo) {
        return;
    }
    if (_preview == nullptr) {
        const SelectedFile video = thumbnail && SelectedFileExtension::isVideo(*thumbnail) ? *thumbnail : media;
        // With autoplay off the player opens for its first picture and stays paused; with its
        // buttons off it is also muted.
        _player = videoPlayerWidget(video, false, QString(), false, this);
        _player->setFit(BoxFit::cover);
        _player->setCornerRadius(radius);
        _player->setGeometry(0, 0, side, side);
    }
    UrlImageOptions icon;
    icon.url = QString::fromLatin1(videoIconAsset);
    icon.width = videoIconSide;
    icon.height = videoIconSide;
    icon.color = QColor(Qt::white);
    icon.fit = BoxFit::contain;
    _videoIcon = new UrlImage(icon, this);
    // Whole-number division: (40 - 25) / 2 puts the icon at 7, 7.
    _videoIcon->move((side - videoIconSide) / 2, (side - videoIconSide) / 2);
    _videoIcon->raise();
}

void MediaThumbImage::paintEvent(QPaintEvent*) {
    if (!_isVideo || _preview != nullptr) {
        return;
    }
    // Behind the paused player: a dark tile, so the white icon reads before the first picture.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(tile, QColor(0x33, 0x33, 0x33));
}
