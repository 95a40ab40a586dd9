/*
 * Draws a horizontal level bar from one value, which setValue clamps and which causes a repaint
 * only when it changes.
 */
#include "common/ui/ai_service/voice_volume_bar.h"

#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

VoiceVolumeBar::VoiceVolumeBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(80, 12);
}

void VoiceVolumeBar::setValue(double value) {
    value = std::clamp(value, 0.0, 1.0);
    if (value != _value) {
        _value = value;
        update();
    }
}

void VoiceVolumeBar::paintEvent(QPaintEvent*) {
    const AppTheme* theme = AppTheme::instance();
    if (theme == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(track, theme->c_grayF0());
    // The clip gives the square-ended fill the track's round ends; at 0.05 the fill is 4 pixels
    // wide and follows the left curve.
    painter.setClipPath(track);
    painter.fillRect(QRectF(0, 0, width() * _value, height()), theme->c_yellow());
}
