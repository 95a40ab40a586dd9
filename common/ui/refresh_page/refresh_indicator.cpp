/*
 * Paints the strip that a pull uncovers: an icon, a state text and, for the header, the time of
 * the last load. The mode given to setMode picks both the icon and the text, and paintEvent works
 * out the layout anew each time from the current height. The base class gets its wording through
 * the virtual texts(), which header and footer each answer from a static function of their own.
 * The timer that turns the icon exists only in the processing mode.
 */
#include "common/ui/refresh_page/refresh_indicator.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/clock.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a mode added
// without a glyph. A value outside the enum ends in an empty name.
QString glyphOf(RefreshIndicatorMode mode) {
    switch (mode) {
    case RefreshIndicatorMode::inactive:
    case RefreshIndicatorMode::drag:
        return QStringLiteral("arrow_downward");
    case RefreshIndicatorMode::armed:
        return QStringLiteral("arrow_upward");
    case RefreshIndicatorMode::processing:
        return QStringLiteral("autorenew");
    case RefreshIndicatorMode::processed:
        return QStringLiteral("done");
    case RefreshIndicatorMode::failed:
        return QStringLiteral("error_outline");
    case RefreshIndicatorMode::noMore:
        return QStringLiteral("done_all");
    }
    return {};
}

constexpr int kIconSize = 18;
constexpr int kIconGap = 8;

}  // namespace

RefreshIndicator::RefreshIndicator(Settings settings, QWidget* parent) : QWidget(parent), _settings(settings) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RefreshIndicator::setMode(RefreshIndicatorMode mode) {
    // A repeated call must not disturb a running turn: without this return, a second processing
    // would drop the timer and jump the icon back to upright.
    if (_mode == mode) {
        return;
    }
    _mode = mode;
    // _spin is a QPointer, so it reads null after the delete, and deleting a null one does
    // nothing. The angle is reset along with it because paintEvent rotates the icon in every mode,
    // and an arrow must not stay tilted.
    delete _spin;
    _angle = 0;
    if (_mode == RefreshIndicatorMode::processing) {
        _spin = Clock::instance().createTimer(this);
        connect(_spin, &ClockTimer::timeout, this, [this] {
            // Twelve ticks make one turn: 330 + 30 wraps to 0.
            _angle = (_angle + 30) % 360;
            update();
        });
        _spin->start(80);
    }
    update();
}

void RefreshIndicator::setLastLoaded(const QDateTime& time) {
    _lastLoaded = time;
    update();
}

QString RefreshIndicator::stateText() const {
    const RefreshIndicatorTexts t = texts();
    switch (_mode) {
    case RefreshIndicatorMode::inactive:
    case RefreshIndicatorMode::drag:
        return t.drag;
    case RefreshIndicatorMode::armed:
        return t.armed;
    case RefreshIndicatorMode::processing:
        return t.processing;
    case RefreshIndicatorMode::processed:
        return t.processed;
    case RefreshIndicatorMode::failed:
        return t.failed;
    case RefreshIndicatorMode::noMore:
        return t.noMore;
    }
    return {};
}

QString RefreshIndicator::messageText() const {
    const RefreshIndicatorTexts t = texts();
    // Nothing to say before the first load.
    if (!t.showMessage || !_lastLoaded.isValid()) {
        return {};
    }
    // The time is cut to the minute: a load at 09:05:40 reads "09:05".
    return QString(t.message).replace(QStringLiteral("%T"), _lastLoaded.toString(QStringLiteral("HH:mm")));
}

QSize RefreshIndicator::sizeHint() const {
    return {240, _settings.triggerDistance};
}

void RefreshIndicator::paintEvent(QPaintEvent*) {
    if (height() < 4) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle stateStyle = KitStyle::text(TextStyleName::f_12_black60);
    const TextStyle messageStyle = KitStyle::text(TextStyleName::f_12_black40);
    const QString state = stateText();
    const QString message = messageText();
    const QFontMetrics stateMetrics(stateStyle.font());
    const QFontMetrics messageMetrics(messageStyle.font());
    // An empty message adds neither width nor height, so a lone state line is centred by itself.
    const int textWidth = std::max(stateMetrics.horizontalAdvance(state),
                                   message.isEmpty() ? 0 : messageMetrics.horizontalAdvance(message));
    const int lines = message.isEmpty() ? stateMetrics.height() : stateMetrics.height() + 2 + messageMetrics.height();
    const int blockWidth = kIconSize + kIconGap + textWidth;
    // The content sits at the bottom of what is pulled into view, as it is uncovered.
    const int contentHeight = std::max(lines, kIconSize);
    // With a trigger distance of 56 and content 40 high, a height of 100 gives area 56 and top 44
    // + 8 = 52. At a height of 20 the area is 20 and top is -10, so the content is cut equally
    // above and below.
    const int area = std::min(height(), _settings.triggerDistance);
    const int top = height() - area + (area - contentHeight) / 2;
    const int left = (_settings.alignment & Qt::AlignHCenter) ? (width() - blockWidth) / 2 : 16;

    const QColor yellow = KitStyle::color(PaletteColor::c_yellow);
    const QPixmap icon = MaterialIcons::pixmap(glyphOf(_mode), kIconSize, yellow, devicePixelRatioF());
    if (!icon.isNull()) {
        const QPointF centre(left + kIconSize / 2.0, top + contentHeight / 2.0);
        painter.save();
        // Rotation turns about the origin, so the origin moves to the icon's middle first;
        // restore() then keeps the text unturned.
        painter.translate(centre);
        painter.rotate(_angle);
        painter.drawPixmap(QPointF(-kIconSize / 2.0, -kIconSize / 2.0), icon);
        painter.restore();
    }
    // The icon's room is counted even when no pixmap was drawn, so the text does not shift.
    const int textLeft = left + kIconSize + kIconGap;
    const int textTop = top + (contentHeight - lines) / 2;
    painter.setFont(stateStyle.font());
    painter.setPen(stateStyle.color);
    painter.drawText(QRect(textLeft, textTop, textWidth + 2, stateMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, state);
    if (!message.isEmpty()) {
        painter.setFont(messageStyle.font());
        painter.setPen(messageStyle.color);
        painter.drawText(QRect(textLeft, textTop + stateMetrics.height() + 2, textWidth + 2, messageMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, message);
    }
}

// The settings go by position: trigger distance, result duration, alignment. The duration is not
// used for painting, only handed out through settings().
RefreshHeader::RefreshHeader(QWidget* parent) : RefreshIndicator({56, 1000, Qt::AlignHCenter}, parent) {
    setObjectName(QStringLiteral("refreshHeader"));
}

RefreshIndicatorTexts RefreshHeader::texts() const {
    return headerTexts();
}

RefreshIndicatorTexts RefreshHeader::headerTexts() {
    // The order must follow the struct's fields, where noMore comes before failed, unlike in the
    // mode enum. All are strings, so a swap would still compile.
    return {KitText::refreshPullToRefresh.text(),
            KitText::refreshReleaseReady.text(),
            KitText::refreshRefreshing.text(),
            KitText::refreshSucceeded.text(),
            KitText::refreshNoMore.text(),
            KitText::refreshFailed.text(),
            KitText::refreshLastUpdated.text(),
            true};
}

RefreshFooter::RefreshFooter(QWidget* parent) : RefreshIndicator({70, 0, Qt::AlignLeft}, parent) {
    setObjectName(QStringLiteral("refreshFooter"));
}

RefreshIndicatorTexts RefreshFooter::texts() const {
    return footerTexts();
}

RefreshIndicatorTexts RefreshFooter::footerTexts() {
    // The message is filled in here too, but the closing false makes messageText() return empty.
    return {KitText::refreshPullToLoad.text(),
            KitText::refreshReleaseReady.text(),
            KitText::loading.text(),
            KitText::refreshLoaded.text(),
            KitText::refreshNoMore.text(),
            KitText::loadFailed.text(),
            KitText::refreshLastUpdated.text(),
            false};
}
