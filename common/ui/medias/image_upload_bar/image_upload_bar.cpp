/*
 * Shows uploaded images as a row of cards beside an add button, with a hint in their place while
 * there are none. The images and their order live in the controller; the cards are short-lived
 * views, each tied to its index. After a removal, a drag or a successful upload, rebuild()
 * therefore discards them all and makes new ones, and _placeCards() sizes and positions them.
 * eventFilter() watches the cards and tells a tap, which opens the gallery, from a drag, which
 * reorders.
 */
#include "common/ui/medias/image_upload_bar/image_upload_bar.h"

#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kThumbSide = 40;
constexpr int kRemoveArea = 30;
constexpr int kRemoveIcon = 20;
constexpr int kDragThreshold = 6;

}  // namespace

ImageUploadBar::ImageUploadBar(ImageUploadController* controller, QWidget* addButton, QString emptyText, QWidget* parent)
    : QWidget(parent), _controller(controller), _emptyText(std::move(emptyText)) {
    setAttribute(Qt::WA_TranslucentBackground);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(8);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the size of its content alone, so _placeCards() has to set it.
    _scroll->setWidgetResizable(false);
    // The list shows whatever lies under the bar.
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    _scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    _list = new QWidget;
    _list->setAutoFillBackground(false);
    // Hands the list over to the scroll area, which owns it from here on.
    _scroll->setWidget(_list);
    _row->addWidget(_scroll, 1);

    _emptyLabel = new QLabel(_emptyText, this);
    WidgetStyle::setTextStyle(_emptyLabel, TextStyleName::f_10_black40);
    _emptyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _emptyLabel->setFixedHeight(emptyHeight);
    // Has the same stretch as the scroll area; rebuild() shows one of the two, and that one fills
    // the row.
    _row->addWidget(_emptyLabel, 1, Qt::AlignBottom);

    _addButton = new TapArea(addButton, {.onTap = [this] { tapUpload(); }, .feedback = true, .radius = 4}, this);
    _row->addWidget(_addButton, 0, Qt::AlignVCenter);
    // Comes last, because it uses the list, the hint and the add button made above.
    rebuild();
}

// Sets the controller's hook once, on the first show that has a controller. The hook itself does
// nothing while the bar is hidden.
void ImageUploadBar::showEvent(QShowEvent*) {
    if (!_hooked && _controller) {
        _hooked = true;
        _controller->setRebuildHook(_life.bind([this] {
            if (isVisible()) {
                rebuild();
            }
        }));
    }
}

// Finds the cross by the object name given in _makeCard(); an index outside the cards gives null.
QWidget* ImageUploadBar::removeArea(int index) const {
    if (index < 0 || index >= static_cast<int>(_cards.size())) {
        return nullptr;
    }
    return _cards[static_cast<size_t>(index)]->findChild<TapArea*>(QStringLiteral("remove"));
}

// Counts the home centres left of x, which is the gap the card would drop into: 0 before the first
// card, the number of cards after the last. A centre exactly at x does not count. Home places are
// used, not present ones, so the card being dragged counts at its old place.
int ImageUploadBar::dropIndex(int x) const {
    int slot = 0;
    for (size_t i = 0; i < _cards.size(); ++i) {
        const int centre = static_cast<int>(i) * (cardSide + cardSpacing) + cardSide / 2;
        slot += centre < x ? 1 : 0;
    }
    return slot;
}

void ImageUploadBar::rebuild() {
    for (QWidget* card : _cards) {
        card->hide();
        // Deletion has to wait for the event loop: the tap on a cross and the release of a drag
        // both call rebuild() from within an event of the card being discarded.
        card->deleteLater();
    }
    _cards.clear();
    const int count = _controller ? static_cast<int>(_controller->images().size()) : 0;
    // An add button taller than the row is not cut off. With entries the bar is a row of cards 50
    // high, or what its owner's row gives it, down to the thumbnails' height: the cards keep their
    // thumbnails whole at their bottom and their crosses at their top.
    const int button = _addButton->sizeHint().height();
    // Both branches set minimum and maximum, so the fixed height of the empty bar does not outlast
    // the first image, nor the range the last one.
    if (count > 0) {
        setMinimumHeight(std::max(kThumbSide, button));
        setMaximumHeight(std::max(rowHeight, button));
    } else {
        setFixedHeight(std::max(emptyHeight, button));
    }
    // The hint is as high as the row.
    _emptyLabel->setFixedHeight(std::max(emptyHeight, button));
    _emptyLabel->setVisible(count == 0);
    _scroll->setVisible(count > 0);
    for (int i = 0; i < count; ++i) {
        QWidget* card = _makeCard(i);
        // Qt does not show a child by itself when it is added to a parent already visible.
        card->show();
        _cards.push_back(card);
    }
    _placeCards();
}

// Goes by the cards made, not the controller's images, so it changes only with rebuild(). An add
// button higher than the row raises the hint.
QSize ImageUploadBar::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    const bool filled = !_cards.empty();
    return {hint.width(), std::max(filled ? rowHeight : emptyHeight, _addButton->sizeHint().height())};
}

void ImageUploadBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cards' height follows the bar's, so each resize places them again.
    _placeCards();
}

void ImageUploadBar::_placeCards() {
    // Follows the bar's height but stays between the thumbnail's 40 and cardSide. At 45 the
    // thumbnail moves to y 5, against the card's bottom; in a bar of 30 the card stays 40 high and
    // the thumbnail sits at 0.
    const int side = std::min(cardSide, std::max(kThumbSide, height()));
    for (size_t i = 0; i < _cards.size(); ++i) {
        QWidget* card = _cards[i];
        card->setGeometry(static_cast<int>(i) * (cardSide + cardSpacing), 0, cardSide, side);
        if (QWidget* thumb = card->findChild<QWidget*>(QStringLiteral("thumb"), Qt::FindDirectChildrenOnly)) {
            thumb->move(0, side - kThumbSide);
        }
    }
    _list->resize(std::max(0, static_cast<int>(_cards.size()) * (cardSide + cardSpacing)), side);
}

QWidget* ImageUploadBar::_makeCard(int index) {
    auto* card = new QWidget(_list);
    card->setObjectName(QStringLiteral("image:%1").arg(index));
    card->setCursor(Qt::PointingHandCursor);
    // Without a thumbnail the card still gets its cross, so the entry can be removed.
    if (QWidget* thumb = _controller->getThumbWidget(index, card)) {
        thumb->setObjectName(QStringLiteral("thumb"));
        thumb->show();
    }
    UrlImageOptions cross;
    cross.url = QString::fromLatin1(closeAsset);
    cross.width = kRemoveIcon;
    cross.height = kRemoveIcon;
    cross.fit = BoxFit::contain;
    const AppTheme* theme = AppTheme::instance();
    // An alpha of 204 out of 255 is 80 percent black, used when there is no theme instance.
    cross.color = theme != nullptr ? theme->c_black80() : QColor(0, 0, 0, 204);
    // The cross alone over the thumbnail's corner: no disc of its own under it.
    auto* icon = new UrlImage(cross);
    icon->setFixedSize(kRemoveIcon, kRemoveIcon);
    // The index is captured when the card is made, so it holds only until the order changes;
    // rebuild() follows at once for that reason.
    auto* remove = new TapArea(icon, {.onTap = [this, index] {
                                          if (_controller) {
                                              _controller->remove(index);
                                          }
                                          rebuild();
                                      },
                                      .feedback = false},
                               card);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setFixedSize(kRemoveArea, kRemoveArea);
    // Relies on TapArea having a layout that holds the icon. The 20 pixel cross in an area of 30
    // leaves 5 pixels to tap on each side.
    remove->layout()->setAlignment(icon, Qt::AlignCenter);
    remove->move(cardSide - kRemoveArea, 0);
    // Keeps the cross above the thumbnail it overlaps.
    remove->raise();
    card->installEventFilter(this);
    return card;
}

// Cards already discarded by rebuild() are no longer in _cards, so their late events go to the
// base class.
bool ImageUploadBar::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<QWidget*>(watched);
    const auto found = std::find(_cards.begin(), _cards.end(), card);
    if (card == nullptr || found == _cards.end()) {
        return QWidget::eventFilter(watched, event);
    }
    const int index = static_cast<int>(found - _cards.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            _dragIndex = index;
            // Global, because the card moves under the pointer during a drag and positions within
            // it would shift along.
            _pressPos = mouse->globalPosition().toPoint();
            _dragging = false;
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (_dragIndex != index) {
            break;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint moved = mouse->globalPosition().toPoint() - _pressPos;
        // Sideways and vertical way are added up: 3 right and 3 down reach the threshold of 6.
        // Once begun, a drag stays one even if the pointer returns.
        if (!_dragging && moved.manhattanLength() >= kDragThreshold) {
            _dragging = true;
            card->raise();
        }
        if (_dragging) {
            // Follows the pointer sideways only, counted from the card's home place.
            card->move(index * (cardSide + cardSpacing) + moved.x(), 0);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (_dragIndex != index) {
            break;
        }
        _dragIndex = -1;
        if (_dragging) {
            _dragging = false;
            const int to = dropIndex(card->geometry().center().x());
            // The gaps on both sides of the card's own home leave the order as it is. Card 1
            // dropped a little to the left gives 1, a little to the right gives 2; neither is a
            // move.
            if (_controller && to != index && to != index + 1) {
                _controller->doReorder(index, to);
            }
            // Needed even without a new order, to put the dragged card back in its place.
            rebuild();
        } else if (_controller) {
            startGuarded(_life.guard(_controller->showGallery(index)), QStringLiteral("ImageUploadBar.gallery"));
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ImageUploadBar::tapUpload() {
    startGuarded(_upload(), QStringLiteral("ImageUploadBar.upload"));
}

QCoro::Task<void> ImageUploadBar::_upload() {
    if (!_controller) {
        co_return;
    }
    // The wait runs under _life, as rebuild() uses the bar afterwards.
    QCoro::Task<int> uploading = _life.guard(_controller->tapUploadButton());
    const int added = co_await std::move(uploading);
    // With nothing added the cards still match the controller and are kept.
    if (added > 0) {
        rebuild();
    }
}
