/*
 * Shows one gallery entry, either a zoomable picture loaded by a coroutine or a video player
 * created when the page first becomes current. Both kinds report through the same signals: a
 * picture page relays those of its ZoomableImageView, while a video page derives taps and sideways
 * drags from the mouse events that reach it. Reloading a picture raises _generation, and _load()
 * compares its own number after every wait, so an older load cannot overwrite a newer one.
 */
#include "common/ui/medias/gallery/gallery_page.h"

#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/zoomable_image_view.h"
#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/ui/medias/video/video_player.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/file_extensions.h"
#include "common/utils/runtime/guarded_task.h"

#include <QMouseEvent>

// _isVideo is worked out from the member because the parameter has been moved from, so _item must
// be declared ahead of _isVideo in the class. A video page returns early without a
// ZoomableImageView, which is why reload() and resizeEvent() check _picture for null.
GalleryPage::GalleryPage(std::shared_ptr<ImageItem> item, int index, int count, QString videoKey, QWidget* parent)
    : QWidget(parent),
      _item(std::move(item)),
      _index(index),
      _count(count),
      _videoKey(std::move(videoKey)),
      _isVideo(_item && isVideoExt(_item->trueExtName())) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(heroTag());
    if (_isVideo) {
        return;
    }
    _picture = new ZoomableImageView(this);
    connect(_picture, &ZoomableImageView::tapped, this, &GalleryPage::tapped);
    connect(_picture, &ZoomableImageView::pageDrag, this, &GalleryPage::pageDrag);
    connect(_picture, &ZoomableImageView::pageDragEnd, this, &GalleryPage::pageDragEnd);
    connect(_picture, &ZoomableImageView::slidingChanged, this, &GalleryPage::slidingChanged);
    connect(_picture, &ZoomableImageView::slideProgress, this, &GalleryPage::slideProgress);
    connect(_picture, &ZoomableImageView::closeRequested, this, &GalleryPage::closeRequested);
    reload();
}

GalleryPage::~GalleryPage() = default;

QString GalleryPage::heroTagFor(int index, int count) {
    // Pages at or past the smaller of count and taggedPages get an empty tag.
    return index < std::min(count, taggedPages) ? HeroWidget::imageTag(index) : QString();
}

QString GalleryPage::heroTag() const {
    return heroTagFor(_index, _count);
}

void GalleryPage::setCurrent(bool current) {
    if (!_isVideo) {
        return;
    }
    // The player is made on first need and kept; leaving the page only pauses it, and coming back
    // does not resume it from here.
    if (current && !_player) {
        const QString path = _item ? _item->path : QString();
        _player = videoPlayerWidget(SelectedFile(QString(), {.fullPath = path, .bytes = _item ? _item->bytes : std::nullopt}),
                                    true, _videoKey, true, this);
        _player->setGeometry(rect());
        // A child added to a parent already on screen stays hidden until shown.
        _player->show();
    } else if (!current && _player && _player->playback() && _player->playback()->isPlaying()) {
        _player->playback()->pause();
    }
}

void GalleryPage::reload() {
    if (_picture == nullptr) {
        return;
    }
    _picture->setLoading();
    // Raising the number marks loads still waiting as outdated; they end without touching the
    // picture or emitting pictureLoaded().
    startGuarded(_load(++_generation), QStringLiteral("GalleryPage.load"));
}

QCoro::Task<void> GalleryPage::_load(int generation) {
    const auto life = _life.token();
    // Path and bytes come from the same place: the source file when sourceShown is set and one
    // exists, else the item itself.
    const bool full = !_isVideo && _item && _item->sourceShown && _item->sourceFile;
    const QString path = full ? _item->sourceFile->fullPath() : (_item ? _item->path : QString());
    std::optional<QByteArray> bytes = full ? _item->sourceFile->bytes() : (_item ? _item->bytes : std::nullopt);
    // Empty data counts as none, so the path gets its chance.
    if (bytes && bytes->isEmpty()) {
        bytes.reset();
    }
    // Tasks are made before they are awaited: GCC 12 destroys argument temporaries inside a co_await
    // expression twice.
    if (!bytes && !path.isEmpty() && !isHttpUri(path)) {
        if (isAssets(path)) {
            // Nothing has been awaited yet, so no generation check is needed here.
            const QImage asset = ImageLoading::renderAsset(path, QSizeF(), devicePixelRatioF());
            _picture->setImage(asset);
            Q_EMIT pictureLoaded();
            co_return;
        }
        // Read away from the UI thread, and only a file the user picked in this run.
        QCoro::Task<std::optional<QByteArray>> reading = life.guard(ImageLoading::readLocalBytes(path));
        bytes = co_await std::move(reading);
        if (generation != _generation) {
            co_return;
        }
    }
    if (!bytes && isHttpUri(path)) {
        // Straight from the network, past the picture stores.
        QCoro::Task<std::optional<QByteArray>> fetching =
            life.guard(UrlImageCache::instance().fetch(path, webAttempts, webRetryMs));
        const std::optional<QByteArray> fetched = co_await std::move(fetching);
        if (generation != _generation) {
            co_return;
        }
        if (!fetched) {
            _picture->setFailed();
            Q_EMIT pictureLoaded();
            co_return;
        }
        bytes = fetched;
    }
    // Reached when there is no usable path or the local read gave nothing; a failed fetch has
    // already ended in setFailed().
    if (!bytes) {
        _picture->setNoData(KitText::galleryNoData.text());
        Q_EMIT pictureLoaded();
        co_return;
    }
    QCoro::Task<QImage> decoding = life.guard(ImageLoading::decode(*bytes));
    const QImage image = co_await std::move(decoding);
    if (generation == _generation) {
        _picture->setImage(image);
        Q_EMIT pictureLoaded();
    }
}

void GalleryPage::resizeEvent(QResizeEvent*) {
    if (_picture != nullptr) {
        _picture->setGeometry(rect());
    }
    if (_player) {
        _player->setGeometry(rect());
    }
}

// Video pages: what the player leaves to its page (outside its buttons) pages sideways or closes.
void GalleryPage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressed = true;
        _dragging = false;
        _pressPos = event->position();
    }
}

void GalleryPage::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) {
        return;
    }
    const qreal dx = event->position().x() - _pressPos.x();
    // Once past 8 pixels sideways the drag sticks, even if the pointer returns: 5 is still a tap,
    // 9 starts a drag. Vertical movement is not counted, and dx is measured from the press, not
    // from the last move.
    if (_dragging || std::abs(dx) > 8) {
        _dragging = true;
        Q_EMIT pageDrag(dx);
    }
}

void GalleryPage::mouseReleaseEvent(QMouseEvent* event) {
    if (!_pressed || event->button() != Qt::LeftButton) {
        return;
    }
    _pressed = false;
    if (_dragging) {
        Q_EMIT pageDragEnd(event->position().x() - _pressPos.x());
    } else {
        Q_EMIT tapped();
    }
}
