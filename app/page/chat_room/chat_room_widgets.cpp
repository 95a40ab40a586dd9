/*
 * Draws and sizes the small widgets around the chat room's message list, with shapes painted by
 * hand in the theme's colours. The tappable ones share one base, which turns a left release or a
 * tap key into the callback given at construction; subclasses add the painting and opt into
 * keyboard focus through takeKeys. The strip cuts its text again on each new warning or size. The
 * pill works out its text from its count whenever it is measured or drawn, so code that changes
 * the count must also ask for a new layout and a repaint.
 */
#include "app/page/chat_room/chat_room_widgets.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_page.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RoomTapArea::RoomTapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

void RoomTapArea::takeKeys(double radius) {
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, radius);
}

// The position is in the widget's own coordinates, so a press that is dragged off the area and
// released outside it does not count as a tap.
void RoomTapArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
        _onTap();
    }
}

void RoomTapArea::keyPressEvent(QKeyEvent* event) {
    if (TapArea::isTapKey(event) && _onTap) {
        // A copy: the action may delete this area.
        const auto onTap = _onTap;
        onTap();
        // Returns at once, without touching a member after the call.
        return;
    }
    // Other keys go to the base class, which ignores them so that a parent can handle them.
    QWidget::keyPressEvent(event);
}

RoomMoreButton::RoomMoreButton(std::function<void()> onTap, QWidget* parent) : RoomTapArea(std::move(onTap), parent) {
    takeKeys(-1);
}

void RoomMoreButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(getAppThemeExt(this).black11);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Centres lie 7 px apart: at a width of 40 they are x = 13, 20 and 27.
    for (int i = -1; i <= 1; ++i) {
        painter.drawEllipse(centre + QPointF(i * 7, 0), 2.2, 2.2);
    }
}

RoomTimeZoneStrip::RoomTimeZoneStrip(std::function<void()> onTap, QWidget* parent)
    : RoomTapArea(std::move(onTap), parent), _label(new QLabel(this)) {
    // Clicks on the text fall through to the strip, whose release handler runs the tap.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    takeKeys(0);
}

void RoomTimeZoneStrip::setWarning(const QString& warning) {
    _warning = warning;
    _fit();
}

void RoomTimeZoneStrip::resizeEvent(QResizeEvent* event) {
    RoomTapArea::resizeEvent(event);
    _fit();
}

// Cuts from the full text kept in _warning, not from the label, so a strip that grows wider shows
// the words again. A strip 300 px wide gives the text 260 px, from x = 12 to 272; below 40 px the
// width stays at 0.
void RoomTimeZoneStrip::_fit() {
    // 12 px before the text, the chevron's 28 px after it.
    const int width = std::max(0, this->width() - 40);
    _label->setGeometry(12, 0, width, height());
    _label->setText(_label->fontMetrics().elidedText(_warning, Qt::ElideRight, width));
}

void RoomTimeZoneStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeExtension& ext = getAppThemeExt(this);
    painter.setPen(QPen(ext.grayD8, 0.5));
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    painter.setPen(QPen(ext.gray5A, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The chevron spans x = width - 18 to width - 13, inside the 28 px that _fit keeps free of
    // text.
    const double x = width() - 18;
    const double y = height() / 2.0;
    painter.drawPolyline(QPolygonF({QPointF(x, y - 5), QPointF(x + 5, y), QPointF(x, y + 5)}));
}

void RoomMessageArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs after the base handler, when the area already has its new size, so the callback can
    // read it to place children.
    if (onResize) {
        onResize();
    }
}

RoomJumper::RoomJumper(std::function<void()> onTap, QWidget* parent) : RoomTapArea(std::move(onTap), parent) {
    // The ring follows the pill's rounded left end.
    takeKeys(ChatRoomPage::kJumperHeight / 2.0);
}

QString RoomJumper::text() const {
    return QString(S::of(this)->chatNewMessages()).replace(QStringLiteral("%s"), QString::number(count));
}

QSize RoomJumper::sizeHint() const {
    const QFontMetrics metrics(getAppThemeExt(this).f_12_green().font());
    // The 30 px cover the 15 px before the text and the 10 px after it in paintEvent, with 5 px to
    // spare.
    return {metrics.horizontalAdvance(text()) + 30, ChatRoomPage::kJumperHeight};
}

void RoomJumper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeExtension& ext = getAppThemeExt(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, 0, -0.5);
    QPainterPath pill;
    pill.moveTo(box.right(), box.top());
    pill.lineTo(box.left() + 15, box.top());
    // Starts at the top (90 degrees) and sweeps 180 degrees counter-clockwise round the left side
    // to the bottom. The ellipse is 30 px wide, so its top lies at left + 15, just where the line
    // before it ends.
    pill.arcTo(QRectF(box.left(), box.top(), 30, box.height()), 90, 180);
    pill.lineTo(box.right(), box.bottom());
    pill.closeSubpath();
    painter.fillPath(pill, QColor(Qt::white));
    painter.strokePath(pill, QPen(ext.grayD8, 0.5));
    const AppTextStyle style = ext.f_12_green();
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect().adjusted(15, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}
