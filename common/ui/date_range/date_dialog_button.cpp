/*
 * Draws the date dialog's buttons in one of three forms: a cross, plain coloured text, or a filled
 * pill with text. The kind is fixed at construction and decides both the size hint and the
 * painting, which share their text style through one helper. Pressing shows only as a fade, read
 * from the button's state on each paint.
 */
#include "common/ui/date_range/date_dialog_button.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/wheel_picker/picker_look.h"
#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

TextStyleName styleOfButton(DateDialogButton::Kind kind) {
    return kind == DateDialogButton::Kind::confirm ? TextStyleName::f_b_15_black80 : TextStyleName::f_14_blue1;
}

}  // namespace

DateDialogButton::DateDialogButton(Kind kind, QString text, QWidget* parent) : QAbstractButton(parent), _kind(kind) {
    setText(std::move(text));
    setCursor(Qt::PointingHandCursor);
    // Clicking a button does not take the keyboard focus from the control that has it, and Tab
    // passes over it.
    setFocusPolicy(Qt::NoFocus);
    AppTheme::listen(this, [this] { update(); });
}

QSize DateDialogButton::sizeHint() const {
    if (_kind == Kind::close) {
        return QSize(32, 32);
    }
    const QFontMetrics metrics(PickerLook::text(styleOfButton(_kind)).font());
    // The extra width is room beside the text: 24 pixels on each side within the pill, 6 on each
    // side for plain text.
    return QSize(metrics.horizontalAdvance(text()) + (_kind == Kind::confirm ? 48 : 12), 32);
}

void DateDialogButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pressedFade = isDown() ? 0.7 : 1.0;
    switch (_kind) {
        case Kind::close: {
            QColor ink = PickerLook::color(PaletteColor::c_black80);
            ink.setAlphaF(float(ink.alphaF() * pressedFade));
            // Rendered for the screen's pixel ratio to stay sharp, while the position below counts
            // in logical pixels: (32 - 20) / 2 = 6 at the hinted size.
            const QPixmap cross = MaterialIcons::pixmap(QStringLiteral("close"), 20, ink, devicePixelRatioF());
            if (!cross.isNull()) {
                painter.drawPixmap(QPointF((width() - 20) / 2.0, (height() - 20) / 2.0), cross);
            } else {
                // Without the icon font: two strokes.
                const QPointF c = rect().center();
                painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
                painter.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
            }
            break;
        }
        case Kind::text: {
            const TextStyle style = PickerLook::text(styleOfButton(_kind));
            QColor ink = style.color;
            ink.setAlphaF(float(ink.alphaF() * pressedFade));
            painter.setFont(style.font());
            painter.setPen(ink);
            painter.drawText(rect(), Qt::AlignCenter, text());
            break;
        }
        case Kind::confirm: {
            // Half a pixel in on each side keeps the smoothed edge inside the widget.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QLinearGradient gradient(box.topLeft(), box.topRight());
            gradient.setColorAt(0, PickerLook::color(PaletteColor::c_gd1_yellow1));
            gradient.setColorAt(1, PickerLook::color(PaletteColor::c_gd1_yellow2));
            QPainterPath pill;
            // Half the height as radius makes the ends full half circles: at a height of 32 the
            // box is 31 high and the radius 15.5.
            pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.setOpacity(pressedFade);
            painter.fillPath(pill, gradient);
            // Only the pill fades while pressed; the label is drawn at full strength again.
            painter.setOpacity(1.0);
            TextStyle style = PickerLook::text(styleOfButton(_kind));
            style.fontSize = 16;
            painter.setFont(style.font());
            // Dark ink on the yellow in both brightnesses.
            painter.setPen(QColor(0, 0, 0, 215));
            painter.drawText(rect(), Qt::AlignCenter, text());
            break;
        }
    }
}
