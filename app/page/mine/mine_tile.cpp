/*
 * Draws and handles the rows of the account screens, with the avatar and the white group that go
 * with them. The constructor lays a row out once from its Options, from left to right, so a
 * changed value needs a new tile. Clicks and keys both end in tap(), which runs the stored action.
 * mineTileGroup() stacks finished rows; the thin line between them is painted by the rows
 * themselves, as their options say.
 */
#include "app/page/mine/mine_tile.h"

#include "app/core/init/assets_lib.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QString kMineTileArrow = QStringLiteral("assets/images/arrow_r.png");
constexpr int kMineTileAssetSide = 16;
constexpr int kMineTileGlyphSide = 20;

}  // namespace

MineTile::MineTile(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_options.title);
    if (_options.onTap) {
        // Tab reaches the row, and Enter or Space does what a click does.
        setFocusPolicy(Qt::TabFocus);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(10);
    const qreal ratio = devicePixelRatioF();
    // When both icons are given the asset picture wins. It is drawn at 16 but centred in the same
    // 20-pixel label as a glyph, so the titles of neighbouring rows line up. With neither icon no
    // space is kept.
    if (!_options.assetIcon.isEmpty() || !_options.glyphIcon.isEmpty()) {
        auto* icon = new QLabel;
        icon->setFixedSize(kMineTileGlyphSide, kMineTileGlyphSide);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(_options.assetIcon.isEmpty()
                            ? MaterialIcons::pixmap(_options.glyphIcon, kMineTileGlyphSide,
                                                    KitStyle::color(PaletteColor::c_black60), ratio)
                            : AssetsLib::picture(_options.assetIcon, QSize(kMineTileAssetSide, kMineTileAssetSide), ratio));
        row->addWidget(icon);
    }
    if (_options.leading != nullptr) {
        row->addWidget(_options.leading);
    }
    auto* title = new QLabel(_options.title);
    title->setObjectName(QStringLiteral("mineTileTitle"));
    WidgetStyle::setTextStyle(title, TextStyleName::f_15_black80);
    row->addWidget(title);
    row->addStretch(1);
    // A trailing view wins over the description: _description then stays null and description()
    // answers an empty text, even if the options hold one.
    if (_options.trailing != nullptr) {
        row->addWidget(_options.trailing);
    } else if (!_options.description.isEmpty()) {
        _description = new QLabel(_options.description);
        _description->setObjectName(QStringLiteral("mineTileDescription"));
        _description->setTextFormat(Qt::PlainText);
        WidgetStyle::setTextStyle(_description, TextStyleName::f_14_black60);
        row->addWidget(_description);
    }
    if (_options.arrow) {
        auto* arrow = new QLabel;
        arrow->setPixmap(AssetsLib::picture(kMineTileArrow, QSize(14, 14), ratio));
        row->addWidget(arrow);
    }
}

QString MineTile::description() const {
    return _description != nullptr ? _description->text() : QString();
}

void MineTile::tap() {
    if (_options.onTap) {
        _options.onTap();
    }
}

void MineTile::mouseReleaseEvent(QMouseEvent* event) {
    // The release counts when it is still inside the row, so dragging off before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MineTile::keyPressEvent(QKeyEvent* event) {
    // Without an action the key goes to the base class, which leaves it to the parent widget.
    if (TapArea::isTapKey(event) && _options.onTap) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MineTile::paintEvent(QPaintEvent*) {
    if (!_options.line) {
        return;
    }
    QPainter painter(this);
    // From the left inset to the right edge: in a row 360 wide the line covers x from 16 to 360
    // and y from 49.5 to 50.
    painter.fillRect(QRectF(16, height() - 0.5, width() - 16, 0.5), KitStyle::color(PaletteColor::c_grayDE));
}

QWidget* mineAvatar(const QString& url, int side, double radius) {
    UrlImageOptions options;
    options.url = url;
    options.defaultUrl = QStringLiteral("assets/images/adult_icon.png");
    options.width = side;
    options.height = side;
    options.radius = radius;
    auto* avatar = new UrlImage(options);
    avatar->setFixedSize(side, side);
    return avatar;
}

QWidget* mineTileGroup(const QList<QWidget*>& rows, QWidget* parent) {
    auto* group = new KitPanel(PaletteColor::c_bg_white, 8, parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* row : rows) {
        // The layout makes the group the parent of the row, so the rows are deleted with it.
        column->addWidget(row);
    }
    return group;
}
