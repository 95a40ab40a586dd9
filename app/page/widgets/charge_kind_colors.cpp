/*
 * Holds the colours of the charge kinds and draws the two widgets that show a kind. The category
 * icon takes its pair from the fixed table, which is the same in both themes, and lays a picture
 * over a painted circle. The tab chip takes its colours from the theme extension at each paint and
 * also depends on being selected. Both widgets count a right margin as part of their own fixed
 * size, so painting has to leave it out.
 */
#include "app/page/widgets/charge_kind_colors.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/medias/image_view/url_image.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

const std::map<ChargeKind, ChargeKindColorPair>& chargeKindColors() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::map<ChargeKind, ChargeKindColorPair> colors = {
        {ChargeKind::none, {std::nullopt, QColor::fromRgba(0xFFF6F7F9)}},
        {ChargeKind::income, {QColor(Qt::white), QColor::fromRgba(0xFFFFC352)}},
        {ChargeKind::expense, {QColor(Qt::white), QColor::fromRgba(0xFF1BD689)}},
    };
    return colors;
}

std::optional<QColor> getChargeColor(std::optional<ChargeKind> kind) {
    const auto& colors = chargeKindColors();
    // A missing kind is looked up as ChargeKind::none; only a kind without a table entry gives no
    // colour.
    const auto found = colors.find(kind.value_or(ChargeKind::none));
    if (found == colors.end()) {
        return std::nullopt;
    }
    return found->second.background;
}

// A kind added to the enum needs a table entry as well, because at() throws for one that is
// absent.
ChargeCategoryIcon::ChargeCategoryIcon(const QString& image, ChargeCategoryIconOptions options, QWidget* parent)
    : QWidget(parent), _options(options), _pair(chargeKindColors().at(options.chargeKind.value_or(ChargeKind::none))) {
    const QMargins margin = options.margin.value_or(QMargins());
    const int side = qRound(options.size);
    // The margins enlarge the widget and do not shrink the picture: size 40 with 8 on the right
    // gives 48 x 40.
    setFixedSize(side + margin.left() + margin.right(), side + margin.top() + margin.bottom());
    UrlImageOptions picture;
    picture.url = image;
    picture.color = _pair.icon;
    picture.width = options.size;
    picture.height = options.size;
    // Half the size rounds the picture to the same circle that paintEvent() fills behind it.
    picture.radius = options.size / 2;
    picture.fit = BoxFit::cover;
    picture.cacheDays = cacheDays;
    picture.showProgress = false;
    _image = new UrlImage(picture, this);
    _image->setGeometry(margin.left(), margin.top(), side, side);
}

// Paints only the background circle; the picture is a child widget and so appears above it.
void ChargeCategoryIcon::paintEvent(QPaintEvent*) {
    const QMargins margin = _options.margin.value_or(QMargins());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_pair.background);
    painter.drawEllipse(QRectF(margin.left(), margin.top(), _options.size, _options.size));
}

QWidget* buildChargeCategoryIcon(const QString& image, ChargeCategoryIconOptions options) {
    return new ChargeCategoryIcon(image, options);
}

ChargeKindItem::ChargeKindItem(ChargeKind kind, bool selected, std::function<void()> onTap, int marginRight,
                               QWidget* parent)
    : QAbstractButton(parent), _kind(kind), _selected(selected), _onTap(std::move(onTap)), _marginRight(marginRight) {
    setCursor(Qt::PointingHandCursor);
    // sizeHint() reads the kind and the margin, which the initialiser list has already set. The
    // size is fixed here and does not follow a later font change.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, kRadius, QMargins(0, 0, _marginRight, 0));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may rebuild the tabs and so delete this one.
        if (const auto onTap = _onTap) {
            onTap();
        }
    });
}

std::pair<QColor, QColor> ChargeKindItem::colors(const AppThemeExtension& extension, ChargeKind kind, bool selected) {
    // An unselected chip looks the same for each kind; the kind matters only once it is selected.
    if (!selected) {
        return {extension.grayED, extension.gray5A};
    }
    switch (kind) {
        case ChargeKind::income:
            return {extension.creamFF, extension.incomeYellow};
        case ChargeKind::expense:
            return {extension.greenDD, extension.expenseGreen};
        case ChargeKind::none:
            break;
    }
    return {extension.white, extension.black06};
}

QString ChargeKindItem::label() const {
    return ChargeKindExtension::toText(_kind);
}

QFont ChargeKindItem::_font() const {
    QFont font = this->font();
    font.setPixelSize(13);
    return font;
}

QSize ChargeKindItem::sizeHint() const {
    const int text = QFontMetrics(_font()).horizontalAdvance(label());
    // The margin widens the button beyond its chip: a 26-pixel label with a margin of 10 gives 26
    // + 24 + 10 = 60.
    return {text + 2 * kPadding + _marginRight, kHeight};
}

void ChargeKindItem::paintEvent(QPaintEvent*) {
    const auto [background, text] = colors(getAppThemeExt(this), _kind, _selected);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // The chip ends before the right margin, which stays unpainted as the gap to the next tab.
    const QRectF chip(0, 0, width() - _marginRight, height());
    painter.drawRoundedRect(chip, kRadius, kRadius);
    painter.setPen(text);
    painter.setFont(_font());
    painter.drawText(chip, Qt::AlignCenter, label());
}

QWidget* buildChargeKindItem(ChargeKind kind, bool selected, std::function<void()> onTap, int marginRight) {
    return new ChargeKindItem(kind, selected, std::move(onTap), marginRight);
}
