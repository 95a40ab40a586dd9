/*
 * Draws an on/off switch whose knob slides between its two ends. The checked state belongs to the
 * button; `_position`, from 0 (off) to 1 (on), is only what is drawn and may lag behind it. A
 * toggle goes through `_slideTo` to `_slide`, whose animation moves `_position` and repaints. The
 * painter mixes the off and on colours by that same position, so colour and knob move together.
 */
#include "common/ui/views/kit_switch.h"

#include "common/ui/style/focus_ring.h"
#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Linear in each channel, alpha included: `t` 0 gives `from`, 1 gives `to`.
QColor switchMix(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

const ThemeData& switchTheme() {
    // Built once, and used while there is no application theme.
    static const ThemeData fallback = [] {
        ThemeData data;
        data.colorScheme = ColorScheme::fromSwatch(materialColors().front(), Brightness::light);
        return data;
    }();
    const AppTheme* theme = AppTheme::instance();
    return theme != nullptr ? theme->themeData() : fallback;
}

}  // namespace

KitSwitch::Colors KitSwitch::colorsOf(bool on, bool enabled, const ThemeData& theme) {
    const bool dark = theme.brightness == Brightness::dark;
    // Checked first, so a disabled switch has the same colours on and off.
    if (!enabled) {
        return {dark ? QColor(255, 255, 255, 0x1A) : QColor(0, 0, 0, 0x1F),
                dark ? QColor(0x42, 0x42, 0x42) : QColor(0xBD, 0xBD, 0xBD)};
    }
    if (on) {
        QColor track = theme.colorScheme.secondary;
        track.setAlpha(0x80);
        return {track, theme.colorScheme.secondary};
    }
    return {dark ? QColor(255, 255, 255, 0x4D) : QColor(0, 0, 0, 0x52),
            dark ? QColor(0xBD, 0xBD, 0xBD) : QColor(0xFA, 0xFA, 0xFA)};
}

KitSwitch::KitSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // Set before `toggled` is connected, so the initial state starts no slide and does not reach
    // `_slider`, which does not exist yet.
    setChecked(on);
    _position = on ? 1 : 0;
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and the keyboard's ring shows round its track; a click toggles without a ring.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, -1);
    _slider = new QVariantAnimation(this);
    _slider->setEasingCurve(QEasingCurve::InOutQuad);
    connect(_slider, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _position = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) { _slideTo(checked); });
}

void KitSwitch::_slideTo(bool on) {
    const double target = on ? 1 : 0;
    if (!isVisible()) {
        // Nothing to watch: the knob is simply there.
        _slider->stop();
        _position = target;
        update();
        return;
    }
    // Starts from where the knob is now, so a toggle in mid-slide turns it round without a jump.
    _slide(_position, target);
}

// Slides from the given place to the end that matches the checked state; the state itself is not
// changed.
void KitSwitch::slideFrom(double position) {
    _slide(std::clamp(position, 0.0, 1.0), isChecked() ? 1 : 0);
}

void KitSwitch::_slide(double from, double to) {
    _slider->stop();
    _position = from;
    if (from == to) {
        update();
        return;
    }
    _slider->setStartValue(from);
    _slider->setEndValue(to);
    // The same pace from wherever the knob stands.
    _slider->setDuration(std::max(1, int(std::lround(kAnimationMs * std::abs(to - from)))));
    _slider->start();
}

QRectF KitSwitch::knobRect() const {
    const double inset = (height() - kKnob) / 2.0;
    // The knob keeps the same inset at both ends as above and below. In a 40 x 20 switch with a
    // knob of 16, the inset is 2 and the travel 20, so x runs from 2 to 22.
    const double travel = width() - kKnob - 2 * inset;
    return {inset + travel * _position, inset, double(kKnob), double(kKnob)};
}

bool KitSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void KitSwitch::setActiveColor(std::optional<QColor> colour) {
    _activeColor = std::move(colour);
    update();
}

KitSwitch::Colors KitSwitch::onColors() const {
    // The colour set by the caller gives way to the theme's disabled colours; without one the
    // theme decides.
    if (_activeColor && isEnabled()) {
        QColor track = *_activeColor;
        track.setAlpha(0x80);
        return {track, *_activeColor};
    }
    return colorsOf(true, isEnabled(), switchTheme());
}

void KitSwitch::paintEvent(QPaintEvent*) {
    const ThemeData& theme = switchTheme();
    const Colors off = colorsOf(false, isEnabled(), theme);
    const Colors on = onColors();
    // When disabled, only the knob's place still tells on from off.
    const double t = isEnabled() ? _position : 0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(switchMix(off.track, on.track, t));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const QRectF knob = knobRect();
    // A faint edge keeps the light knob apart from a light track.
    painter.setBrush(QColor(0, 0, 0, 0x24));
    // Drawn before the knob and slightly larger, reaching further below than above, so only a thin
    // rim stays visible.
    painter.drawEllipse(knob.adjusted(-0.5, -0.25, 0.5, 0.75));
    painter.setBrush(switchMix(off.knob, on.knob, t));
    painter.drawEllipse(knob);
}
