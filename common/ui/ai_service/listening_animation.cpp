/*
 * Paints a microphone disc with rings spreading from it, driven by one phase value. A frame timer,
 * started on show and stopped on hide, advances the phase and asks for a repaint, and painting
 * works out each ring's radius and opacity from it.
 */
#include "common/ui/ai_service/listening_animation.h"

#include "common/utils/runtime/clock.h"
#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ListeningAnimation::ListeningAnimation(QString asset, QWidget* parent)
    : QWidget(parent), _asset(std::move(asset)), _frames(Clock::instance().createTimer()) {
    setFixedSize(60, 60);
    connect(_frames.get(), &ClockTimer::timeout, this, [this] {
        // 40 of 1200 ms is 1/30 of a cycle per tick; fmod wraps the phase so that it stays below
        // 1.
        _phase = std::fmod(_phase + double(frameMs) / cycleMs, 1.0);
        update();
    });
}

ListeningAnimation::~ListeningAnimation() = default;

void ListeningAnimation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The phase is not reset, so a widget shown again goes on from where its rings stopped.
    _frames->start(frameMs);
}

void ListeningAnimation::hideEvent(QHideEvent* event) {
    _frames->stop();
    QWidget::hideEvent(event);
}

void ListeningAnimation::paintEvent(QPaintEvent*) {
    const AppTheme* theme = AppTheme::instance();
    const QColor accent = theme ? theme->c_yellow() : QColor(0xFECE00);
    const QColor glyph = theme && theme->isDark() ? QColor(0x18, 0x18, 0x18) : QColor(Qt::white);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double disc = 15;
    // Half of 60 less 1.5 is 28.5; the 2.5 wide pen adds 1.25 outside that, so the widest ring
    // still fits.
    const double reach = width() / 2.0 - 1.5;

    // Three rings, a third of a cycle apart, fading as they spread.
    for (int ring = 0; ring < 3; ++ring) {
        // At phase 0.5 the first ring has t 0.5: radius 15 + 13.5 * 0.5 = 21.75, opacity 0.35.
        const double t = std::fmod(_phase + ring / 3.0, 1.0);
        QColor colour = accent;
        colour.setAlphaF(0.7 * (1 - t));
        painter.setPen(QPen(colour, 2.5));
        painter.setBrush(Qt::NoBrush);
        const double r = disc + (reach - disc) * t;
        painter.drawEllipse(centre, r, r);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(centre, disc, disc);

    // The microphone: capsule, holder arc, stem and foot.
    painter.setBrush(glyph);
    painter.drawRoundedRect(QRectF(centre.x() - 3.5, centre.y() - 9, 7, 12), 3.5, 3.5);
    QPen stroke(glyph, 1.8, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 200 to 340
    // degrees is the cup under the capsule.
    painter.drawArc(QRectF(centre.x() - 6.5, centre.y() - 6, 13, 12), 200 * 16, 140 * 16);
    painter.drawLine(QPointF(centre.x(), centre.y() + 6), QPointF(centre.x(), centre.y() + 9));
    painter.drawLine(QPointF(centre.x() - 4, centre.y() + 9), QPointF(centre.x() + 4, centre.y() + 9));
}
