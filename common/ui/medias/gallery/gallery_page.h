#pragma once

#include "common/ui/medias/video/video_player.h"
#include "common/utils/media/image_item.h"
#include "common/utils/runtime/lifetime.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ZoomableImageView;

// One page of the gallery: a zoomable picture, or a player for a video item. Pages below the
// smaller of the item count and 9 carry the shared-element tag "image:" and their index.
class GalleryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int taggedPages = 9;
    // Tries of a web picture and the pause between them.
    static constexpr int webAttempts = 3;
    static constexpr int webRetryMs = 100;

    GalleryPage(std::shared_ptr<ImageItem> item, int index, int count, QString videoKey, QWidget* parent = nullptr);
    ~GalleryPage() override;

    int index() const { return _index; }
    const std::shared_ptr<ImageItem>& item() const { return _item; }
    bool isVideo() const { return _isVideo; }
    // "image:<index>" for the first pages, empty for later ones.
    QString heroTag() const;
    static QString heroTagFor(int index, int count);

    ZoomableImageView* pictureView() const { return _picture; }
    // Made when the page first becomes current (nullptr before and for pictures).
    VideoPlayer2Win* player() const { return _player; }

    // The page in view starts its player; a page that leaves the view pauses it.
    void setCurrent(bool current);
    // Loads the picture again (after the full picture was asked for).
    void reload();

Q_SIGNALS:
    void tapped();
    void pageDrag(qreal dx);
    void pageDragEnd(qreal dx);
    void slidingChanged(bool sliding);
    void slideProgress(qreal progress);
    void closeRequested();
    void pictureLoaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> _load(int generation);

    std::shared_ptr<ImageItem> _item;
    int _index;
    int _count;
    QString _videoKey;
    bool _isVideo;
    ZoomableImageView* _picture = nullptr;
    QPointer<VideoPlayer2Win> _player;
    QPointF _pressPos;
    bool _dragging = false;
    bool _pressed = false;
    int _generation = 0;
    Lifetime _life;
};
