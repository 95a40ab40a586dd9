/*
 * Paints one ledger of the home list as a rounded card and reports taps on it by family id.
 * setLedger stores the room and has _read derive the message line, the cover and the pendant;
 * painting uses those stored results but asks the room afresh for its name, time, member pictures
 * and totals. The darkest and brightest colours of the cover are worked out whenever the cover or
 * its picture changes, and decide how much white or black is laid over it. A web cover may arrive
 * later through a coroutine, which then repaints the card. Positions and sizes follow from the
 * widget's width, so the height a list gives the card has to come from the same sums as the
 * painting.
 */
#include "app/page/home/home_ledger_card.h"

#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "app/page/widgets/chat_group_icon.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/color_util.h"
#include "common/utils/theme/scalable_font_size.h"
#include "common/ui/views/tap_area.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QString homeCardPlaceholder = QStringLiteral("assets/images/account_bg.png");

QFont homeCardFont(QFont font, double pixels, bool bold) {
    // QFont accepts only pixel sizes above zero, so a very narrow card still gets 1. Sizes are
    // whole pixels: 12 at a scale of 0.9 is 10.8 and becomes 11.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

// Read once and shared by all cards. The reader scales while decoding, so a picture of 960 × 480
// is held as 480 × 240. If reading fails, the null image is kept for the rest of the run and
// callers have to test for it.
const QImage& homeCardPlaceholderImage() {
    static const QImage image = [] {
        QImageReader reader(assetFilePath(homeCardPlaceholder));
        if (reader.size().isValid()) {
            reader.setScaledSize(reader.size().scaled(480, 480, Qt::KeepAspectRatio));
        }
        return reader.read();
    }();
    return image;
}

// Fills the box without distorting the picture, centred, with the excess hanging over two sides: a
// 400 × 400 picture on a 343 × 122 box is drawn 343 × 343, 110.5 beyond the top and the bottom.
// The caller must clip to the box and must not pass a null image.
void drawCovering(QPainter& painter, const QRectF& box, const QImage& image) {
    const QSizeF covered = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered), image);
}

// The darkest of the cells a picture falls into as it covers a card: small enough cells that a dark
// band behind a text line counts, large enough that a thin dark line does not.
// The darkest (or the brightest) part of a cover picture as the card shows it, in cells of a few
// pixels.
QColor extremeCell(const QImage& image, bool darkest) {
    // With no picture at all the answer is white for either question, so no veil is added on its
    // account.
    if (image.isNull()) {
        return Qt::white;
    }
    // 24 × 8 is close to the card's own 343 : 122, so a cell stands for a patch of about 14 × 15
    // at a width of 375. The white fill makes transparent parts of a picture count as the white
    // page behind them.
    QImage cells(24, 8, QImage::Format_ARGB32_Premultiplied);
    cells.fill(Qt::white);
    {
        QPainter painter(&cells);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Shrinking smoothly first lets each cell average the area it stands for; drawing a large
        // picture straight into 24 × 8 would sample only a few of its pixels. A picture of 1920 ×
        // 1080 becomes 96 × 54 here.
        const QImage small = image.scaled(96, 32, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        drawCovering(painter, QRectF(cells.rect()), small);
    }
    QColor found = cells.pixelColor(0, 0);
    double best = ColorUtil::relativeLuminance(found);
    for (int y = 0; y < cells.height(); ++y) {
        for (int x = 0; x < cells.width(); ++x) {
            const QColor cell = cells.pixelColor(x, y);
            const double luminance = ColorUtil::relativeLuminance(cell);
            if (darkest ? luminance < best : luminance > best) {
                best = luminance;
                found = cell;
            }
        }
    }
    return found;
}

}  // namespace

HomeLedgerCard::HomeLedgerCard(std::shared_ptr<ChatRoom> ledger, QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card (the keyboard's focus shows round the card it draws) and Enter opens it.
    setFocusPolicy(Qt::TabFocus);
    // The ring is inset by the widget's margins, so it follows the drawn card and not the widget's
    // edge.
    FocusRing::setShape(this, kRadius, QMargins(int(kMarginH), int(kMarginV), int(kMarginH), int(kMarginV)));
    setLedger(std::move(ledger));
}

// Must be called again when the same room changes: the message line and the cover are copies taken
// in _read, and a mere repaint would show the old ones. With a null ledger, painting, clicks and
// keys do nothing.
void HomeLedgerCard::setLedger(std::shared_ptr<ChatRoom> ledger) {
    _ledger = std::move(ledger);
    _read();
    update();
}

void HomeLedgerCard::_read() {
    if (_ledger == nullptr) {
        return;
    }
    setObjectName(QStringLiteral("family-card-%1").arg(_ledger->familyId()));
    _line = HomeLedgerText::makeLastMessage(*_ledger);
    _cover = HomeLedgerText::coverOf(*_ledger);
    // Needs the new _cover, so it comes after coverOf.
    _loadCover();
    const auto& detail = _ledger->familyDetail();
    const QString animation = detail ? detail->animation().value_or(QString()) : QString();
    const bool wantsPendant = !animation.isEmpty() && isAnimationFile(animation);
    // _pendant is a QPointer and turns null by itself once the widget is deleted. A pendant whose
    // address is unchanged is left alone, so reading the room again does not rebuild it.
    if (!wantsPendant && _pendant != nullptr) {
        delete _pendant;
    } else if (wantsPendant && (_pendant == nullptr || _pendant->options().url != animation)) {
        delete _pendant;
        UrlImageOptions options;
        options.url = animation;
        options.darkenMode = false;
        options.fit = BoxFit::contain;
        options.showProgress = false;
        _pendant = new UrlImage(options, this);
        // Clicks on the pendant go through to the card beneath, which would otherwise not be
        // tapped there.
        _pendant->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child created after its parent is already visible stays hidden until shown. It is
        // placed here too, because no resize need follow to do it.
        _pendant->show();
        _placePendant();
    }
}

// Leaves the card with a picture or, until one is there, with the placeholder, and brings the
// cover's extreme colours in line each time the picture changes. A cover that is not from the web
// drops the picture and the remembered address, so returning to the same address later loads it
// again.
void HomeLedgerCard::_loadCover() {
    if (_cover.kind != LedgerCover::Kind::network) {
        _coverImage = QImage();
        _coverLoaded.clear();
        _readCoverDarkest();
        return;
    }
    // _coverLoaded is the address last asked for, not the one that has arrived: a room read again
    // while its cover is still on the way starts no second load.
    if (_coverLoaded == _cover.url) {
        return;
    }
    _coverLoaded = _cover.url;
    // The former ledger's picture must not stay under the new address while the new one loads.
    _coverImage = QImage();
    const QString url = _cover.url;
    // A cached picture is set at once, so the card is drawn with it without passing through the
    // placeholder. No update() is needed here, since setLedger asks for one after _read.
    if (const auto bytes = UrlImageCache::instance().cached(url, kCoverCacheDays)) {
        _coverImage.loadFromData(*bytes);
        _readCoverDarkest();
        return;
    }
    _readCoverDarkest();
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would vanish with the closure when _loadCover
    // returns. The card is a raw pointer, hence the life token that guards the wait.
    auto load = [](HomeLedgerCard* card, LifeToken life, QString url) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await life.guard(UrlImageCache::instance().load(url, kCoverCacheDays));
        // The card may have been given another cover in the meantime. If A was asked for and then
        // B, _coverLoaded is B when A's bytes come, and they are dropped.
        if (bytes && card->_coverLoaded == url) {
            card->_coverImage.loadFromData(*bytes);
            card->_readCoverDarkest();
            card->update();
        }
    };
    startGuarded(load(this, _life.token(), url), QStringLiteral("ledger cover"));
}

void HomeLedgerCard::setActive(bool active) {
    if (_active != active) {
        _active = active;
        update();
    }
}

void HomeLedgerCard::setTabletLayout(bool tablet) {
    if (_tablet != tablet) {
        _tablet = tablet;
        update();
    }
}

// Static, so that a list can size its rows without a card at hand. At a width of 375 and a font
// factor of 1 the shape asks for 351 × 122 / 343, about 124.8, and with both margins of 6 the row
// is 137 high, unless the content needs more.
int HomeLedgerCard::heightForListWidth(int width) {
    const double s = width / 375.0;
    const double t = s * std::sqrt(ScalableFontSize::scalingFactorValue());
    // As paintEvent places them: padding, avatar, gap, the totals' title and value, padding.
    const QFont base = QApplication::font();
    // Any change to the vertical steps or font sizes in paintEvent or _paintTotal has to be made
    // here as well, or the totals may run out of the card.
    const double content = 12 * s + 46 * t + 8 * s + QFontMetricsF(homeCardFont(base, 12 * t, false)).height() + 2 * s +
                           QFontMetricsF(homeCardFont(base, 18 * t, true)).height() + 12 * s;
    return int(std::ceil(std::max((width - 2 * kMarginH) / kAspect, content) + 2 * kMarginV));
}

QRectF HomeLedgerCard::cardRect() const {
    return QRectF(kMarginH, kMarginV, width() - 2 * kMarginH, height() - 2 * kMarginV);
}

double HomeLedgerCard::scale() const {
    return width() / 375.0;
}

// The square root softens the user's font factor: 1.44 enlarges texts by 1.2. heightForListWidth
// computes the same value for a width of its own.
double HomeLedgerCard::_textScale() const {
    return scale() * std::sqrt(ScalableFontSize::scalingFactorValue());
}

// Both rows hang on this box: the texts start to its right, the name at its top and the message
// line at its bottom, and the totals begin below it. Its side grows with the text scale, its
// distance from the card's edges does not.
QRectF HomeLedgerCard::avatarRect() const {
    const double s = scale();
    const double side = 46 * _textScale();
    return QRectF(cardRect().topLeft() + QPointF(12 * s, 12 * s), QSizeF(side, side));
}

bool HomeLedgerCard::showsRedDot() const {
    return _ledger != nullptr && _ledger->hasNewMessage();
}

// Sets both extremes, which veil() and shade() use without looking at the cover again. It has to
// run after every change of _cover or _coverImage, or the overlays would suit the former cover.
void HomeLedgerCard::_readCoverDarkest() {
    switch (_cover.kind) {
        case LedgerCover::Kind::color: {
            // A colour with alpha shows the list's white through it.
            const QColor colour = _cover.color;
            // Blended over white: black at half alpha counts as mid grey, 0 × 0.5 + 0.5 = 0.5 in
            // each channel.
            const double a = colour.alphaF();
            _coverDarkest = QColor::fromRgbF(float(colour.redF() * a + (1 - a)), float(colour.greenF() * a + (1 - a)),
                                             float(colour.blueF() * a + (1 - a)));
            _coverBrightest = _coverDarkest;
            break;
        }
        case LedgerCover::Kind::network: {
            // Has to be the same choice as in paintEvent, so that the colours judged are those
            // drawn.
            const QImage& picture = _coverImage.isNull() ? homeCardPlaceholderImage() : _coverImage;
            _coverDarkest = extremeCell(picture, true);
            _coverBrightest = extremeCell(picture, false);
            break;
        }
        case LedgerCover::Kind::none:
            // The list's own background shows: white in the light theme, dark in the dark one.
            _coverDarkest = Qt::white;
            // Each extreme is the one that asks for no correction: white needs no veil and black
            // no further shade, so an open card without a cover keeps the plain 12 %.
            _coverBrightest = Qt::black;
            break;
    }
}

// Finds by bisection the least black that brings the colour down to the limit. Black at opacity a
// multiplies each channel by 1 - a, so luminance only falls as a grows, and at 1 it is black,
// which meets any limit above zero.
double HomeLedgerCard::darkShadeOpacity(const QColor& brightest) {
    const auto darkened = [&brightest](double a) {
        const auto channel = [a](double c) { return float(c * (1 - a)); };
        return ColorUtil::relativeLuminance(
            QColor::fromRgbF(channel(brightest.redF()), channel(brightest.greenF()), channel(brightest.blueF())));
    };
    if (darkened(0) <= kDarkReadableLuminance) {
        return 0;
    }
    double low = 0;
    double high = 1;
    // Sixteen halvings narrow the range to 1/65536, far finer than the 1/255 steps of the alpha it
    // ends up as.
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        (darkened(middle) <= kDarkReadableLuminance ? high : low) = middle;
    }
    // high is the end that meets the limit throughout; low still misses it.
    return high;
}

double HomeLedgerCard::veilOpacity(const QColor& darkest) {
    const auto lifted = [&darkest](double a) {
        const auto channel = [a](double c) { return float(c + (1 - c) * a); };
        return ColorUtil::relativeLuminance(
            QColor::fromRgbF(channel(darkest.redF()), channel(darkest.greenF()), channel(darkest.blueF())));
    };
    if (lifted(0) >= kReadableLuminance) {
        return 0;
    }
    double low = 0;
    double high = 1;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        (lifted(middle) >= kReadableLuminance ? high : low) = middle;
    }
    return high;
}

QColor HomeLedgerCard::veil() const {
    // The dark theme shades every card instead (shade()).
    if (getAppThemeExt(this).isDark) {
        return Qt::transparent;
    }
    // Departure: a dark or vivid cover gets as much white as the light theme's texts need, not none: its dark and
    // grey texts drawn straight on such a cover could not be read.
    const double opacity = veilOpacity(_coverDarkest);
    return opacity > 0 ? QColor(255, 255, 255, qRound(255 * opacity)) : QColor(Qt::transparent);
}

QColor HomeLedgerCard::shade() const {
    // Dark mode darkens every card by 70 %; the wide layout marks the open ledger's card in place of that,
    // with 12 % of black (a dark cover keeps its 12 %, the card standing out lighter than the others).
    const bool dark = getAppThemeExt(this).isDark;
    // Departure: the open card's shade in dark mode as deep as its light texts need, not 12 % of black: over a
    // light cover 12 % would leave the dark theme's white texts unreadable.
    double opacity = dark ? 0.7 : 0.0;
    if (_tablet && _active) {
        // An active card outside the tablet layout is shaded like any other. In dark mode the open
        // card may need more than 12 %, since it gives up the 70 % of the rest.
        opacity = dark ? std::max(0.12, darkShadeOpacity(_coverBrightest)) : 0.12;
    }
    return opacity > 0 ? QColor(0, 0, 0, qRound(255 * opacity)) : QColor(Qt::transparent);
}

void HomeLedgerCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placePendant();
}

void HomeLedgerCard::_placePendant() {
    if (_pendant == nullptr) {
        return;
    }
    const double s = scale();
    const QRectF card = cardRect();
    const double side = 120 * s;
    // At a width of 375 the card ends at 363, so the pendant spans 253 to 373 and sticks out 10
    // into the margin. Being a child widget, it is cut off at the widget's own bounds.
    _pendant->setGeometry(QRectF(card.right() + 10 * s - side, card.top() + 30 * s, side, side).toRect());
}

// Draws the title with the value below it, `at` being the top left corner of the pair. paintEvent
// measures the expense column with the same two fonts to find where income starts, so the sizes
// must stay equal in both.
void HomeLedgerCard::_paintTotal(QPainter& painter, ChargeKind kind, const QPointF& at, double minWidth) const {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const double t = _textScale();
    const QFont titleFont = homeCardFont(font(), 12 * t, false);
    const QFont valueFont = homeCardFont(font(), 18 * t, true);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF valueMetrics(valueFont);
    painter.setFont(titleFont);
    painter.setPen(ext.gray99);
    const QString title = HomeLedgerText::getChargeKindTitle(_ledger->statistics(), kind);
    // Text drawn into a rectangle is clipped to it, so the box widens for a title longer than the
    // minimum.
    painter.drawText(QRectF(at, QSizeF(std::max(minWidth, titleMetrics.horizontalAdvance(title)), titleMetrics.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(valueFont);
    painter.setPen(getChargeColor(kind).value_or(ext.black06));
    // Drawing at a point takes the baseline, hence the ascent added to the value's top.
    painter.drawText(QPointF(at.x(), at.y() + titleMetrics.height() + 2 * scale() + valueMetrics.ascent()),
                     HomeLedgerText::totalText(*_ledger, kind));
}

void HomeLedgerCard::paintEvent(QPaintEvent*) {
    if (_ledger == nullptr) {
        return;
    }
    const AppThemeExtension& ext = getAppThemeExt(this);
    const double s = scale();
    const double t = _textScale();
    const QRectF card = cardRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // The rounded clip is for the cover and its overlays only; restore() lifts it before the
    // contents are drawn.
    painter.save();
    painter.setClipPath(shape);
    switch (_cover.kind) {
        case LedgerCover::Kind::color:
            painter.fillRect(card, _cover.color);
            break;
        case LedgerCover::Kind::network: {
            const QImage& image = _coverImage.isNull() ? homeCardPlaceholderImage() : _coverImage;
            if (!image.isNull()) {
                drawCovering(painter, card, image);
            }
            break;
        }
        case LedgerCover::Kind::none:
            break;
    }
    // Both go over the cover and under the texts, which keep their full colours. In the light
    // theme an open tablet card may get both, the veil first and the 12 % of black on top.
    for (const QColor& over : {veil(), shade()}) {
        if (over.alpha() > 0) {
            painter.fillRect(card, over);
        }
    }
    painter.restore();

    // Row 1: avatar with its dot, name and time, last message.
    const QRectF avatar = avatarRect();
    // The callback asks for a repaint and is bound to the card's life, since it may outlast this
    // paint call.
    ChatGroupIcon::paint(painter, avatar.topLeft(), HomeLedger::memberPictures(*_ledger), avatar.width(),
                         _life.bind([this] { update(); }));
    if (showsRedDot()) {
        const double dot = 10 * s;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ext.red);
        // Sits across the avatar's top right corner: at a width of 375 and a font factor of 1 the
        // avatar ends at x 70 and starts at y 18, and the dot covers 64 to 74 by 14 to 24.
        painter.drawEllipse(QRectF(avatar.right() - dot / 2 - 1, avatar.top() - dot / 2 + 1, dot, dot));
    }
    const double textLeft = avatar.right() + 10 * s;
    const double textRight = card.right() - 12 * s;
    const QFont timeFont = homeCardFont(font(), 12 * t, false);
    const QFontMetricsF timeMetrics(timeFont);
    const QString time = _ledger->lastMessageTimeText();
    // The width reserved for the time includes the gap before it, so the name is elided before it
    // touches the time. With 271 between the text edges and a time 40 wide, the name gets 271 - 48
    // = 223; without a time it gets all of it.
    const double timeWidth = time.isEmpty() ? 0 : timeMetrics.horizontalAdvance(time) + 8 * s;
    const QFont nameFont = homeCardFont(font(), 16 * t, true);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF nameBox(textLeft, avatar.top(), std::max(0.0, textRight - textLeft - timeWidth), nameMetrics.height());
    painter.setFont(nameFont);
    painter.setPen(ext.black06);
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(_ledger->familyName(), Qt::ElideRight, nameBox.width()));
    if (!time.isEmpty()) {
        painter.setFont(timeFont);
        painter.setPen(ext.gray99);
        painter.drawText(QRectF(textRight - timeWidth, avatar.top(), timeWidth, nameMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, time);
    }
    const QFont lineFont = homeCardFont(font(), _line.draft ? 12 * s : 13 * t, false);
    const QFontMetricsF lineMetrics(lineFont);
    const QRectF lineBox(textLeft, avatar.bottom() - lineMetrics.height(), std::max(0.0, textRight - textLeft),
                         lineMetrics.height());
    painter.setFont(lineFont);
    painter.setPen(_line.draft ? ext.red : ext.gray99);
    painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter,
                     lineMetrics.elidedText(_line.text, Qt::ElideRight, lineBox.width()));

    // Row 2: expense, a gap of 20, income.
    const double totalsTop = avatar.bottom() + 8 * s;
    const double minWidth = 130 * s;
    const QFontMetricsF valueMetrics(homeCardFont(font(), 18 * t, true));
    // The widest of minimum, value and title, so that a long expense pushes income to the right
    // and does not run into it. At a width of 375 income starts at 24 + 130 + 20 = 174; an expense
    // 160 wide moves it to 204.
    const double expenseWidth =
        std::max({minWidth, valueMetrics.horizontalAdvance(HomeLedgerText::totalText(*_ledger, ChargeKind::expense)),
                  QFontMetricsF(homeCardFont(font(), 12 * t, false))
                      .horizontalAdvance(HomeLedgerText::getChargeKindTitle(_ledger->statistics(), ChargeKind::expense))});
    _paintTotal(painter, ChargeKind::expense, QPointF(card.left() + 12 * s, totalsTop), minWidth);
    _paintTotal(painter, ChargeKind::income, QPointF(card.left() + 12 * s + expenseWidth + 20 * s, totalsTop), minWidth);
}

void HomeLedgerCard::keyPressEvent(QKeyEvent* event) {
    if (TapArea::isTapKey(event) && _ledger != nullptr) {
        Q_EMIT tapped(_ledger->familyId());
        return;
    }
    // Other keys go to the base class, which leaves them for the parent widget to handle.
    QWidget::keyPressEvent(event);
}

void HomeLedgerCard::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release on the drawn card counts: one in the margins, or after the pointer was
    // dragged off the card, taps nothing.
    if (event->button() == Qt::LeftButton && _ledger != nullptr && cardRect().contains(event->position())) {
        Q_EMIT tapped(_ledger->familyId());
    }
}
