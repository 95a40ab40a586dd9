/*
 * Paints one line of text that fades in, slides up and is swept by a light band, over and over.
 * The AnimationLoop reports a progress value; the callback stores it and asks for a repaint, and
 * paintEvent() derives opacity, offset and band position from that single value. The loop is
 * started by showEvent() and stopped by hideEvent(), so a hidden widget asks for no frames.
 */
#include "app/page/developer/hello_shimmer.h"

#include "app/page/widgets/animated_decorations.h"
#include "common/ui/style/kit_style.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The band's width as a share of the text's.
constexpr double kBandShare = 0.35;
constexpr int kPadding = 4;

}  // namespace

HelloShimmer::HelloShimmer(QString text, QWidget* parent)
    : QWidget(parent), _text(std::move(text)), _loop(new AnimationLoop(kPeriodMs, [this](double p) {
          _progress = p;
          update();
      }, this)) {
    setObjectName(QStringLiteral("helloShimmer"));
    QFont bigger = font();
    bigger.setPixelSize(18);
    bigger.setBold(true);
    setFont(bigger);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HelloShimmer::sizeHint() const {
    return fontMetrics().size(Qt::TextSingleLine, _text) + QSize(2 * kPadding, 2 * kPadding);
}

double HelloShimmer::opacityAt(double progress) const {
    return AttentionRow::fadeAt(progress);
}

double HelloShimmer::offsetAt(double progress) const {
    // At a fade of 0 the text is half the height too low, 15 pixels for a height of 30; at a fade
    // of 1 it is in place.
    return (1 - AttentionRow::fadeAt(progress)) * kSlideShare * height();
}

void HelloShimmer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(opacityAt(_progress));
    const QRectF box = QRectF(rect()).translated(0, offsetAt(_progress));
    // The band enters from the left edge and leaves past the right one within the turn.
    const double band = kBandShare * width();
    // For a width of 100 the band is 35, so the centre runs from -35 to 135. The gradient reaches
    // 35 to each side, so at both ends of the turn it only touches the widget's edge.
    const double centre = -band + _progress * (width() + 2 * band);
    const QColor base = KitStyle::color(PaletteColor::c_black80);
    const QColor shine = QColor::fromRgba(kShimmerColor);
    QLinearGradient gradient(centre - band, 0, centre + band, 0);
    gradient.setColorAt(0, base);
    gradient.setColorAt(0.5, shine);
    gradient.setColorAt(1, base);
    // Text is drawn with the pen, so the gradient has to be the pen's brush to colour the letters.
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.drawText(box, Qt::AlignCenter, _text);
}

void HelloShimmer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _loop->start();
}

void HelloShimmer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _loop->stop();
}
