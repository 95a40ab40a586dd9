/*
 * Builds a GalleryPage for every item up front and steers them as a pager. _position, counted in
 * pages and fractional during a turn, and _dragDx, in pixels, decide where _layoutPages() puts
 * each page; key turns and drag ends run _turn, which moves _position. _onPageChanged() makes a
 * page current and brings the overlay, the zoom and the shared ImageScale along. The first show
 * may start a flight from the opening thumbnail; closeGallery() tries a flight back, and both ways
 * out end in _finishClose().
 */
#include "common/ui/medias/gallery/image_gallery.h"

#include "common/ui/medias/gallery/gallery_page.h"
#include "common/ui/medias/gallery/swiper_header.h"
#include "common/ui/medias/gallery/zoomable_image_view.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

// The start index is clamped into the list: 9 of 5 items becomes 4, and an empty list gives 0.
// _items is declared before _currentIndex, so the clamp reads the stored list and not the argument
// it was moved from.
ImageGallery::ImageGallery(ImageItemList imageList, bool showProgress, int initIndex, QWidget* parent)
    : QWidget(parent),
      _items(std::move(imageList)),
      _showProgress(showProgress),
      _currentIndex(std::clamp(initIndex, 0, std::max(0, _items.length() - 1))) {
    setObjectName(QStringLiteral("imageGallery"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    for (int i = 0; i < _items.length(); ++i) {
        auto* page = new GalleryPage(_items[i], i, _items.length(), videoKey(i), this);
        connect(page, &GalleryPage::tapped, this, &ImageGallery::closeGallery);
        connect(page, &GalleryPage::closeRequested, this, &ImageGallery::closeGallery);
        connect(page, &GalleryPage::pageDrag, this, &ImageGallery::_onPageDrag);
        connect(page, &GalleryPage::pageDragEnd, this, &ImageGallery::_onPageDragEnd);
        // While a picture slides the overlay hides; it comes back when the slide ends.
        connect(page, &GalleryPage::slidingChanged, this, [this](bool sliding) { _setOverlayVisible(!sliding); });
        connect(page, &GalleryPage::slideProgress, this, [this](qreal progress) {
            _fade = progress;
            update();
        });
        // Pictures may finish loading in any order; only the one in view may change the shared
        // limits.
        connect(page, &GalleryPage::pictureLoaded, this, [this, i] {
            if (i == _currentIndex.value()) {
                _syncScale();
            }
        });
        if (page->pictureView() != nullptr) {
            connect(page->pictureView(), &ZoomableImageView::scaleChanged, this, [this, i](double scale, bool byZoom) {
                // Only a zoom on the page in view reaches the scale channel; changes reported with
                // byZoom false are left out.
                if (i == _currentIndex.value() && byZoom) {
                    _imageScale.setCurrentScale(scale);
                }
            });
        }
        _pages.push_back(page);
    }
    if (_showProgress) {
        _header = new MySwiperHeader(_items, _currentIndex, this);
        connect(_header, &MySwiperHeader::backRequested, this, &ImageGallery::closeGallery);
        connect(_header, &MySwiperHeader::reloadRequested, this, [this] {
            if (GalleryPage* current = page(_currentIndex.value())) {
                current->reload();
            }
        });
        observeReactive(_header, {&_overlayVisible}, [this] { _header->setVisible(_overlayVisible.value()); });
    }
    _turn.setDuration(pageTurnMs);
    _turn.setEasingCurve(QEasingCurve::OutCubic);
    // Each step of a turn gives a fractional position, such as 1.5 for halfway between pages 1 and
    // 2.
    connect(&_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _position = value.toReal();
        _layoutPages();
    });
    _position = _currentIndex.value();
    // Set before the first _onPageChanged(), which would otherwise take the start page for a new
    // one and set the scale to null.
    _imageScale.resetIndex = _currentIndex.value();
    _onPageChanged(_currentIndex.value());
}

ImageGallery::~ImageGallery() {
    // An opening flight lives on the page stack, not in the gallery.
    if (_flight != nullptr && _flight->parentWidget() != this) {
        // A flight that is still a child is deleted with the gallery by Qt; this one has another
        // parent and would outlive it.
        delete _flight;
    }
}

GalleryPage* ImageGallery::page(int index) const {
    return index >= 0 && index < static_cast<int>(_pages.size()) ? _pages[static_cast<size_t>(index)] : nullptr;
}

QString ImageGallery::videoKey(int index) {
    auto found = _videoKeys.find(index);
    if (found == _videoKeys.end()) {
        found = _videoKeys.insert(index, QStringLiteral("video_player_key_%1").arg(index));
    }
    return *found;
}

void ImageGallery::goToPage(int index, bool animated) {
    if (_pages.empty()) {
        return;
    }
    // Clamping lets the key handler pass index - 1 or + 1 unchecked: left on page 0 stays on page
    // 0.
    index = std::clamp(index, 0, count() - 1);
    _dragDx = 0;
    _turn.stop();
    if (animated && isVisible()) {
        // Starts from wherever the pages are now, so a turn asked for in the middle of another
        // goes on without a jump back.
        _turn.setStartValue(_position);
        _turn.setEndValue(qreal(index));
        _turn.start();
    } else {
        _position = index;
        _layoutPages();
    }
    // The target becomes the current page while it is still sliding in. Turning to the page
    // already current keeps its zoom and scale.
    if (index != _currentIndex.value()) {
        _onPageChanged(index);
    }
}

// Makes `index` the current page. The index is set first because _syncScale() looks up the current
// page by it.
void ImageGallery::_onPageChanged(int index) {
    _currentIndex.set(index);
    _setOverlayVisible(true);
    _overlayVisible.refresh();
    // The scale goes to null once per change of page; a repeated call for the same index leaves it
    // alone.
    if (index != _imageScale.resetIndex) {
        _imageScale.resetIndex = index;
        _imageScale.setCurrentScale(std::nullopt);
    }
    for (GalleryPage* page : _pages) {
        page->setCurrent(page->index() == index);
        // Pages that are not current lose their zoom, so coming back to one finds it unzoomed.
        if (page->index() != index && page->pictureView() != nullptr) {
            page->pictureView()->resetZoom();
        }
    }
    _syncScale();
    _layoutPages();
}

// Copies the limits of the picture in view into the shared _imageScale. A page without a picture
// view, such as a video, gets the defaults that update() sets when it has no picture.
void ImageGallery::_syncScale() {
    GalleryPage* current = page(_currentIndex.value());
    if (current == nullptr || current->pictureView() == nullptr) {
        _imageScale.update(std::nullopt, QSizeF(size()));
        return;
    }
    const ImageScale& limits = current->pictureView()->limits();
    _imageScale.minScale = limits.minScale;
    _imageScale.initialScale = limits.initialScale;
    _imageScale.maxScale = limits.maxScale;
    _imageScale.alignment = limits.alignment;
}

void ImageGallery::_setOverlayVisible(bool visible) {
    _overlayVisible.set(visible);
}

void ImageGallery::_onPageDrag(qreal dx) {
    _turn.stop();
    const int index = _currentIndex.value();
    // Resistance past the first and the last page.
    const bool pastEdge = (index == 0 && dx > 0) || (index == count() - 1 && dx < 0);
    // Past an edge the pages follow at a third of the pull: 90 pixels move them by 30. With a
    // single item both directions are past the edge.
    _dragDx = pastEdge ? dx / 3 : dx;
    // A drag that interrupts a turn continues from the current page's own place, not from the
    // point the turn had reached.
    _position = index;
    _layoutPages();
}

// Turns one page when the drag went further than a fifth of the width, else slides back: at a
// width of 1000, 200 pixels go back and 201 turn. The full dx counts here, without the resistance,
// but the clamp keeps the first and the last page in place.
void ImageGallery::_onPageDragEnd(qreal dx) {
    const int index = _currentIndex.value();
    int target = index;
    if (dx < -width() / 5.0) {
        target = index + 1;
    } else if (dx > width() / 5.0) {
        target = index - 1;
    }
    target = std::clamp(target, 0, count() - 1);
    // Turns the pixel offset into pages so that nothing jumps when _dragDx becomes 0: at width
    // 1000, page 2 dragged by -210 gives 2 + 210 / 1050 = 2.2, which puts the pages at the same x.
    const qreal from = _position - _dragDx / (width() + pageSpacing);
    _dragDx = 0;
    _position = from;
    _turn.stop();
    _turn.setStartValue(from);
    _turn.setEndValue(qreal(target));
    _turn.start();
    if (target != index) {
        _onPageChanged(target);
    }
}

void ImageGallery::_layoutPages() {
    // One page and its gap: at width 1000 and position 1, page 0 lies at -1050 and page 2 at 1050,
    // both hidden; at 1.5, pages 1 and 2 lie at -525 and 525, both shown.
    const int stride = width() + pageSpacing;
    for (GalleryPage* page : _pages) {
        const qreal x = (page->index() - _position) * stride + _dragDx;
        page->setGeometry(static_cast<int>(std::lround(x)), 0, width(), height());
        // Only the pages in sight are shown.
        page->setVisible(x > -stride && x < stride);
    }
    if (_header != nullptr) {
        _header->setGeometry(0, 0, width(), MySwiperHeader::barHeight);
        // The pages are siblings of the header and would otherwise be able to cover it.
        _header->raise();
    }
}

void ImageGallery::resizeEvent(QResizeEvent*) {
    // The pages get their new size before the limits are read back from the picture view.
    _layoutPages();
    _syncScale();
}

void ImageGallery::showEvent(QShowEvent*) {
    // Taken at every show so that the keys arrive here; the flight in is tried only at the first.
    setFocus();
    if (_flownIn) {
        return;
    }
    _flownIn = true;
    _flyIn();
}

void ImageGallery::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        goToPage(_currentIndex.value() - 1);
        break;
    case Qt::Key_Right:
        goToPage(_currentIndex.value() + 1);
        break;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        closeGallery();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// A _fade of 0 paints alpha 255, 0.5 paints 153 and 1 paints 51, so some of the veil remains even
// then.
void ImageGallery::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black; sliding a picture away lets the page below show through.
    painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(std::lround(255 * (1.0 - 0.8 * _fade)))));
}

// The place of the picture in the gallery's own coordinates, used as the gallery end of both
// flights. Until the picture is loaded it is estimated from `fallback`: a 100x50 thumbnail in a
// 1000x800 page gives 1000x500 at y = 150, and an empty one counts as a square.
QRectF ImageGallery::_pictureRect(int index, const QSizeF& fallback) const {
    const GalleryPage* shown = page(index);
    if (shown != nullptr && shown->pictureView() != nullptr &&
        shown->pictureView()->state() == ZoomableImageView::State::image) {
        const ZoomableImageView* view = shown->pictureView();
        return view->imageRect().translated(QPointF(view->mapTo(this, QPoint(0, 0))));
    }
    // Not loaded yet: the thumbnail's shape, as large as the page allows.
    const QSizeF size = (fallback.isEmpty() ? QSizeF(1, 1) : fallback).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

bool ImageGallery::_flyIn() {
    const int index = _currentIndex.value();
    // Takes the side out of the member, so a thumbnail serves for one flight at most.
    std::optional<HeroWidget::Side> side = std::exchange(_openingSide, std::nullopt);
    GalleryPage* shown = page(index);
    // Without a thumbnail, a tagged page or a size to fly to, the gallery simply appears, with its
    // picture in place.
    if (!side || shown == nullptr || shown->heroTag().isEmpty() || size().isEmpty()) {
        return false;
    }
    HeroFlight::Ends ends;
    ends.from = side->rect;
    ends.to = _pictureRect(index, side->rect.size());
    if (shown->pictureView() != nullptr) {
        ends.gallery = shown->pictureView()->image();
    }
    // Moved last, because the rectangle and its size are read from `side` above.
    ends.other = std::move(*side);
    _flight = new HeroFlight(std::move(ends), this);
    // The picture flies above the gallery as it rises over the page below: on the page stack, above
    // its slide. Its place on the page waits empty until it lands.
    PageStack* stack = PageStack::main();
    if (stack != nullptr && stack->isAncestorOf(this)) {
        // From here the flight may have another parent than the gallery, which is why the
        // destructor checks for it.
        stack->addFlightLayer(_flight);
    }
    QWidget* landing = shown->pictureView() != nullptr ? static_cast<QWidget*>(shown->pictureView()) : shown;
    landing->hide();
    const QPointer<QWidget> landed = landing;
    // The view is shown before the flight goes, so its place is not left empty. deleteLater() is
    // needed because this runs inside the flight's own signal.
    connect(_flight, &HeroFlight::finished, this, [this, landed] {
        if (landed != nullptr) {
            landed->show();
        }
        if (_flight != nullptr) {
            _flight->deleteLater();
            _flight = nullptr;
        }
    });
    _flight->start();
    return true;
}

// Starts the flight back to the thumbnail of the page in view, which need not be the one the
// gallery was opened from. Returns false when there is nothing to fly to; the caller must then
// finish the closing itself.
bool ImageGallery::_flyOut() {
    const int index = _currentIndex.value();
    const GalleryPage* shown = page(index);
    if (shown == nullptr || shown->heroTag().isEmpty() || !isVisible()) {
        return false;
    }
    std::optional<HeroWidget::Side> side = HeroWidget::sideBelow(this, shown->heroTag());
    if (!side) {
        return false;
    }
    // Closing while the opening flight is still under way drops that flight; _flight holds one at
    // a time.
    if (_flight != nullptr) {
        _flight->deleteLater();
    }
    HeroFlight::Ends ends;
    ends.closing = true;
    ends.from = _pictureRect(index, side->rect.size());
    ends.to = side->rect;
    if (shown->pictureView() != nullptr) {
        ends.gallery = shown->pictureView()->image();
    }
    ends.other = std::move(*side);
    _flight = new HeroFlight(std::move(ends), this);
    // The gallery stays until the picture lands; only then is its page removed.
    connect(_flight, &HeroFlight::finished, this, &ImageGallery::_finishClose);
    _flight->start();
    return true;
}

void ImageGallery::closeGallery() {
    // The flag is not cleared again, so a second tap or Escape during the flight back does
    // nothing.
    if (_closing) {
        return;
    }
    _closing = true;
    _currentIndex.set(_currentIndex.value());
    // Sent before the flight, so receivers hear of the closing while the gallery may still be in
    // view.
    Q_EMIT closed();
    if (_flyOut()) {
        return;
    }
    _finishClose();
}

void ImageGallery::_finishClose() {
    PageStack* stack = PageStack::main();
    // Pops only when the gallery is the top page, since pop() would otherwise take another page
    // away. In all other cases the view hides and deletes itself, later, as a page's signal may
    // still be running.
    if (stack != nullptr && stack->top() != nullptr && stack->top()->widget() == this) {
        stack->pop();
        return;
    }
    hide();
    deleteLater();
}

ImageGallery* gotoImageGallery(const ImageItemList& items, int index, bool showProgress) {
    if (items.length() == 0) {
        return nullptr;
    }
    PageStack* stack = PageStack::main();
    if (stack == nullptr) {
        Log::w(QStringLiteral("gallery: no page stack to open it on"));
        return nullptr;
    }
    // The thumbnail tagged as the first picture, taken while its page is still in view.
    std::optional<HeroWidget::Side> side =
        GalleryPage::heroTagFor(index, items.length()).isEmpty()
            ? std::nullopt
            : HeroWidget::sideBelow(nullptr, GalleryPage::heroTagFor(index, items.length()));
    ImageGallery* gallery = nullptr;
    // The builder refers to locals of this function, so it may only run before the function
    // returns; `gallery` is still null if it has not run by then. The side is handed over before
    // the view is shown, as the first show uses it up.
    auto* route = new PageRoute(RouteKind::page, QString(), QVariant(), [&gallery, &side, items, showProgress, index] {
        gallery = new ImageGallery(items, showProgress, index);
        gallery->setOpeningSide(std::move(side));
        return gallery;
    }, false);
    // A full-screen viewer: it rises from the bottom over the page it was opened from.
    route->setTransition(PageTransition::fromBottom);
    stack->push(route);
    return gallery;
}
