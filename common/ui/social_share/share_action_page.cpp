/*
 * Builds one tappable cell per share target and lays them side by side on a strip inside a
 * horizontal scroll area. Cell positions are computed by hand in `_layoutCells`, once at the end
 * of construction and again on each resize, because their width depends on the page's width. A tap
 * passes the cell's method to the callback given to the constructor.
 */
#include "common/ui/social_share/share_action_page.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/media/asset_util.h"
#include "common/ui/widget_style/widget_style.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One target: the icon above its label.
QWidget* makeShareCell(const ShareActionItem& item, qreal dpr) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("shareCell"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Through the image view, darkened in the dark theme like every picture.
    UrlImageOptions options;
    options.url = item.icon;
    options.width = ShareActionPage::kIconSize;
    options.height = ShareActionPage::kIconSize;
    auto* icon = new UrlImage(options, cell);
    icon->setObjectName(QStringLiteral("shareIcon"));
    // When the image view has already failed right after construction, the picture comes from
    // `iconPixmap`, which tries the asset file itself and otherwise draws a glyph, so the cell is
    // not left without an icon.
    if (icon->state() == UrlImage::State::failed) {
        icon->showImage(ShareActionPage::iconPixmap(item.icon, ShareActionPage::kIconSize, dpr).toImage());
    }
    auto* label = new QLabel(item.label, cell);
    label->setObjectName(QStringLiteral("shareLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(ShareActionPage::kLabelHeight);
    // Long labels ("Save Picture") take a second line rather than run into the next cell.
    label->setWordWrap(true);
    WidgetStyle::setTextStyle(label, TextStyleName::f_12_black40);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(label);
    return cell;
}

}  // namespace

ShareActionPage::ShareActionPage(QList<ShareActionItem> items, std::function<void(ShareMethodEnum)> onTap, QWidget* parent)
    : QWidget(parent), _items(std::move(items)) {
    setObjectName(QStringLiteral("shareActionPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideGap, kTopGap, kSideGap, 0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip has to keep the width `_layoutCells` gives it; a resizable widget would be fitted
    // to the viewport by the scroll area instead.
    _scroll->setWidgetResizable(false);
    // A thin bar without arrows, in the palette's faint ink.
    const QColor handle = KitStyle::color(PaletteColor::c_black20);
    _scroll->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: 6px; background: transparent; margin: 1px 0 0 0; }"
                       "QScrollBar::handle:horizontal { background: %1; border-radius: 2px; min-width: 24px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(handle.name(QColor::HexArgb)));
    _scroll->viewport()->setAutoFillBackground(false);
    _strip = new QWidget;
    _strip->setAutoFillBackground(false);
    const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    for (const ShareActionItem& item : _items) {
        // Copied out of the item because the tap handler outlives this loop and its reference.
        const ShareMethodEnum method = item.method;
        // Fallback icons are rendered at twice their size or more: on a screen with ratio 1, a
        // 42-pixel icon still gets 84 device pixels.
        auto* cell = new TapArea(makeShareCell(item, std::max<qreal>(dpr, 2.0)),
                                 {.onTap = [onTap, method] {
                                      if (onTap) {
                                          onTap(method);
                                      }
                                  },
                                  .radius = 6},
                                 _strip);
        cell->setAccessibleName(item.label);
        _cells.append(cell);
    }
    // The scroll area takes ownership of the strip, which was created without a parent, and the
    // cells go with it as the strip's children.
    _scroll->setWidget(_strip);
    layout->addWidget(_scroll);
    _layoutCells();
}

QPixmap ShareActionPage::iconPixmap(const QString& assetPath, int size, qreal devicePixelRatio) {
    const QString file = assetFilePath(assetPath);
    const QSize device = QSize(size, size) * devicePixelRatio;
    if (!file.isEmpty() && QFile::exists(file)) {
        QPixmap source(file);
        if (!source.isNull()) {
            // The picture is fitted into the square without distortion: at size 42 and ratio 2, a
            // 100 x 50 source becomes 84 x 42 device pixels and shows as 42 x 21.
            QPixmap scaled = source.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(devicePixelRatio);
            return scaled;
        }
    }
    // Without the bundle: the share glyph on a round plate, so the sheet still reads.
    QPixmap drawn(device);
    // Set before the painter starts, so that all drawing below is in logical units from 0 to
    // `size` rather than in device pixels.
    drawn.setDevicePixelRatio(devicePixelRatio);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitStyle::color(PaletteColor::c_grayCC));
    painter.drawEllipse(QRectF(0, 0, size, size));
    // Multiplying first matters in whole numbers: 42 * 11 / 20 gives 23, whereas 11 / 20 alone
    // would be 0.
    const QPixmap glyph = MaterialIcons::pixmap(QStringLiteral("share"), size * 11 / 20, Qt::white, devicePixelRatio);
    if (!glyph.isNull()) {
        // The pixmap's width counts device pixels, so it is divided back to logical units before
        // centring: a side of 23 in a plate of 42 starts at 9.5.
        const double side = glyph.width() / devicePixelRatio;
        painter.drawPixmap(QPointF((size - side) / 2, (size - side) / 2), glyph);
    }
    return drawn;
}

QSize ShareActionPage::sizeHint() const {
    // Up to six cells fit without scrolling, so the bar's height is added from the seventh on.
    // Without it the height is 22 + 42 + 40 = 104.
    const int scrollBar = _cells.size() > 6 ? _scroll->horizontalScrollBar()->sizeHint().height() : 0;
    return {360, kTopGap + kIconSize + kLabelHeight + scrollBar};
}

void ShareActionPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutCells();
}

void ShareActionPage::_layoutCells() {
    // Six cells fill the row, whatever the count; the strip is as wide as its cells.
    const int cell = std::max(1, cellWidth(width()));
    const int height = kIconSize + kLabelHeight;
    for (int i = 0; i < _cells.size(); ++i) {
        _cells[i]->setGeometry(i * cell, 0, cell, height);
    }
    _strip->resize(cell * static_cast<int>(_cells.size()), height);
    // At width 376 a cell is 60 wide and the row has 366: six cells take 360 and stay still, seven
    // take 420 and scroll.
    const bool scrolls = _strip->width() > width() - 2 * kSideGap;
    const int scrollBar = scrolls ? _scroll->horizontalScrollBar()->sizeHint().height() : 0;
    // The bar's height is added to the row's, otherwise the bar would take its space from the
    // labels.
    _scroll->setFixedHeight(height + scrollBar);
}
