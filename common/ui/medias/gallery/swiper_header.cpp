/*
 * Keeps a bar above the gallery in step with the picture in view. The item list and the index are
 * held by reference, so both must outlive the header. A change of index leads to _refresh(), which
 * rewrites the counter and decides whether the full-picture button shows. Asking for the full
 * picture marks the item, signals the reload and refreshes once more. Sharing runs as a coroutine
 * that makes a file from the item's bytes or, failing that, its path, and hands it to the
 * registered share service.
 */
#include "common/ui/medias/gallery/swiper_header.h"

#include "common/ui/medias/gallery/gallery_share.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/file_extensions.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The grey back arrow, 30 pixels.
class BackArrow : public QAbstractButton {
public:
    explicit BackArrow(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(isDown() ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x9E, 0x9E, 0x9E), 2.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // An open chevron pointing left, its tip a little left of centre.
        QPainterPath chevron;
        // With half the 2.6 pen added, the stroke reaches from x 8.7 to 20.3 and from y 4.7 to
        // 25.3, so nothing is cut off at the 30 pixel box.
        chevron.moveTo(19, 6);
        chevron.lineTo(10, 15);
        chevron.lineTo(19, 24);
        painter.drawPath(chevron);
    }
};

// A button showing a child view (the share icon).
class IconButton : public QAbstractButton {
public:
    // Takes the icon over as its child and centres it by the size it has at this moment, so the
    // icon must have its final size before it comes here. An icon of 20 by 30 in a button of 30 by
    // 30 lands at (5, 0).
    IconButton(QWidget* icon, QSize size, QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        icon->setParent(this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->move((size.width() - icon->width()) / 2, (size.height() - icon->height()) / 2);
    }

protected:
    // The base class leaves painting pure virtual; the icon draws itself as a child, so nothing is
    // left to paint here.
    void paintEvent(QPaintEvent*) override {}
};

// The fixed yellow stands in while there is no theme instance.
QColor paletteYellow() {
    const AppTheme* theme = AppTheme::instance();
    return theme != nullptr ? theme->c_yellow() : QColor(0xFF, 0xC3, 0x00);
}

}  // namespace

MySwiperHeader::MySwiperHeader(const ImageItemList& items, Rx<int>& currentIndex, QWidget* parent)
    : QWidget(parent), _items(items), _index(currentIndex) {
    setFixedHeight(barHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(0);

    _back = new BackArrow(this);
    row->addWidget(_back, 0, Qt::AlignVCenter);
    row->addStretch(1);

    _full = new QPushButton(KitText::galleryOriginal.text(), this);
    _full->setCursor(Qt::PointingHandCursor);
    _full->setFocusPolicy(Qt::NoFocus);
    const QColor yellow = paletteYellow();
    // One arg() call fills both %1 places, so fill and border share the colour. name() yields
    // #rrggbb and drops any alpha.
    _full->setStyleSheet(QStringLiteral("QPushButton { color: rgba(0,0,0,222); background: %1; border: 1px solid %1;"
                                        " border-radius: 6px; font-size: 12px; padding: 2px 8px; }")
                             .arg(yellow.name()));
    row->addWidget(_full, 0, Qt::AlignVCenter);
    row->addSpacing(8);

    UrlImageOptions icon;
    icon.url = QString::fromLatin1(shareAsset);
    icon.width = 20;
    icon.height = 30;
    icon.fit = BoxFit::contain;
    icon.darkenMode = false;
    _share = new IconButton(new UrlImage(icon), QSize(30, 30), this);
    row->addWidget(_share, 0, Qt::AlignVCenter);

    // The counter is centred on the whole bar, whatever the sides hold.
    _counter = new QLabel(this);
    _counter->setAlignment(Qt::AlignCenter);
    _counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    _counter->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: bold; background: transparent;"));
    // The label is stretched over the whole bar in resizeEvent(), so it has to lie under the
    // buttons and let the mouse through.
    _counter->lower();

    connect(_back, &QAbstractButton::clicked, this, &MySwiperHeader::backRequested);
    connect(_full, &QAbstractButton::clicked, this, &MySwiperHeader::showFullPicture);
    connect(_share, &QAbstractButton::clicked, this, &MySwiperHeader::share);
    // Comes after all the widgets are made, because _refresh() uses _counter and _full. The direct
    // call below fills them in for the starting index.
    observeReactive(this, {&_index}, [this] { _refresh(); });
    _refresh();
}

// No range check: index 2 of 9 gives "3/9", and index 0 of an empty list gives "1/0".
QString MySwiperHeader::counterText(int index, int count) {
    return QStringLiteral("%1/%2").arg(index + 1).arg(count);
}

// The null test has to stay first, since the path tests read sourceFile. showFullPicture() sets
// sourceShown, which turns the answer to false for that item.
bool MySwiperHeader::offersFullPicture(const ImageItem& item) {
    return item.sourceFile && !item.sourceFile->fullPath().isEmpty() && item.sourceFile->fullPath() != item.path &&
           !item.sourceShown && !isVideoExt(item.trueExtName());
}

void MySwiperHeader::_refresh() {
    const int index = _index.value();
    _counter->setText(counterText(index, _items.length()));
    // An index outside the list or an empty entry counts as no item: the counter is still written,
    // but the button is hidden.
    const auto item = index >= 0 && index < _items.length() ? _items[index] : nullptr;
    _full->setVisible(item && offersFullPicture(*item));
}

void MySwiperHeader::showFullPicture() {
    const int index = _index.value();
    if (index < 0 || index >= _items.length() || !_items[index]) {
        return;
    }
    // Set before the signal, so that a slot called directly by it already finds the item marked.
    _items[index]->sourceShown = true;
    Q_EMIT reloadRequested();
    // The header's index once more: the button goes.
    _index.refresh();
    _refresh();
}

void MySwiperHeader::share() {
    const int index = _index.value();
    if (index < 0 || index >= _items.length() || !_items[index]) {
        return;
    }
    startGuarded(_shareItem(_items[index]), QStringLiteral("MySwiperHeader.share"));
}

// Bytes in memory go first; the path is tried when they are missing, empty or give no file. If
// neither gives one, the share ends without a dialog. The item is taken as a shared pointer by
// value, so it stays alive across the waits even if the list drops it.
QCoro::Task<void> MySwiperHeader::_shareItem(std::shared_ptr<ImageItem> item) {
    // Kept in the coroutine's own frame, so the second guard() below does not have to reach back
    // into the header after a wait.
    const auto life = _life.token();
    std::optional<SelectedFile> file;
    if (item->bytes && !item->bytes->isEmpty()) {
        QCoro::Task<std::optional<SelectedFile>> making = life.guard(SelectedFile::fromAny(QVariant(*item->bytes)));
        file = co_await std::move(making);
    }
    if (!file) {
        QCoro::Task<std::optional<SelectedFile>> making = life.guard(SelectedFile::fromAny(QVariant(item->path)));
        file = co_await std::move(making);
    }
    if (!file) {
        co_return;
    }
    if (auto* service = ServiceRegistry::instance().find<GalleryShareService>()) {
        service->showShareImageDialog(*file);
    } else {
        Log::w(QStringLiteral("gallery: no sharing on this platform"));
    }
}

void MySwiperHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void MySwiperHeader::resizeEvent(QResizeEvent*) {
    // The counter is in no layout, so its geometry must follow the bar by hand.
    _counter->setGeometry(rect());
}
