#pragma once

#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/image_scale.h"
#include "common/utils/media/image_item.h"
#include "common/utils/runtime/rx.h"

#include <QHash>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <vector>

class GalleryPage;
class MySwiperHeader;

// The full-screen viewer of pictures and videos: a black pager with 50 pixels between pages, the
// header bar while the overlay is visible, a tap or the back arrow to close, a slide up or down to
// close a picture. Opened from a thumbnail tagged as its picture (HeroWidget), the picture flies
// from the thumbnail to its page, and back to the thumbnail of the page in view when it closes;
// without one it closes at once. On the page stack it rises from the bottom.
class ImageGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageSpacing = 50;
    static constexpr int pageTurnMs = 250;

    ImageGallery(ImageItemList imageList, bool showProgress, int initIndex, QWidget* parent = nullptr);
    ~ImageGallery() override;

    const ImageItemList& imageList() const { return _items; }
    int count() const { return _items.length(); }
    bool showProgress() const { return _showProgress; }

    // The channels of the page.
    Rx<int>& currentIndex() { return _currentIndex; }
    Rx<bool>& overlayVisible() { return _overlayVisible; }
    Rx<std::optional<double>>& currentScale() { return _currentScale; }
    ImageScale& imageScale() { return _imageScale; }

    MySwiperHeader* header() const { return _header; }
    GalleryPage* page(int index) const;
    // "video_player_key_<index>", made once per index.
    QString videoKey(int index);

    // Turns to page `index` (clamped), animated or at once.
    void goToPage(int index, bool animated = true);
    // Closes the gallery: pops its page from the page stack, else closes the view (after the
    // picture's flight back, when it has a thumbnail to fly to).
    void closeGallery();

    // The thumbnail the gallery is opened from (before it is shown).
    void setOpeningSide(std::optional<HeroWidget::Side> side) { _openingSide = std::move(side); }
    // The flight under way, if any.
    HeroFlight* flight() const { return _flight; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _layoutPages();
    void _onPageChanged(int index);
    void _onPageDrag(qreal dx);
    void _onPageDragEnd(qreal dx);
    void _setOverlayVisible(bool visible);
    void _syncScale();
    bool _flyIn();
    bool _flyOut();
    QRectF _pictureRect(int index, const QSizeF& fallback) const;
    void _finishClose();

    ImageItemList _items;
    bool _showProgress;
    Rx<int> _currentIndex;
    Rx<bool> _overlayVisible{true};
    Rx<std::optional<double>> _currentScale;
    ImageScale _imageScale{&_currentScale};
    QHash<int, QString> _videoKeys;
    std::vector<GalleryPage*> _pages;
    MySwiperHeader* _header = nullptr;
    qreal _position = 0;
    qreal _dragDx = 0;
    qreal _fade = 0;
    QVariantAnimation _turn;
    bool _flownIn = false;
    bool _closing = false;
    std::optional<HeroWidget::Side> _openingSide;
    QPointer<HeroFlight> _flight;
};

// Opens the gallery on `items` at `index` as a new page of the main page stack (nothing for an
// empty list). The view is given back for whoever wants to watch it; nobody has to.
ImageGallery* gotoImageGallery(const ImageItemList& items, int index, bool showProgress = true);
