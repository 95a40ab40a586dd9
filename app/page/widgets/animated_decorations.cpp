/*
 * Drives the repeating effects around a row, a circle and a square. An AnimationLoop turns clock
 * time into a progress from 0 up to just under 1 and hands it to its owner, which either sets an
 * opacity and a band position or asks for a repaint. Loops start in the show event and stop in the
 * hide event, so a hidden control costs no frames. The gradient frames share one base that owns
 * size, margin and loop; the subclasses only paint for a given progress.
 */
#include "app/page/widgets/animated_decorations.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/utils/runtime/clock.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The gradient's axis through `area`, turned by `progress` of a full turn.
QLinearGradient turnedGradient(const QRectF& area, double progress, const QColor& from, const QColor& to) {
    const double angle = progress * 2 * std::numbers::pi;
    const QPointF centre = area.center();
    // The axis end lies on the ellipse inscribed in `area`. At progress 0 the gradient runs left
    // to right; at 0.25 the angle is a quarter turn and it runs top to bottom.
    const QPointF half(std::cos(angle) * area.width() / 2, std::sin(angle) * area.height() / 2);
    QLinearGradient gradient(centre - half, centre + half);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// The grey band that sweeps across the attention row.
class ShimmerBand : public QWidget {
public:
    explicit ShimmerBand(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setProgress(double progress) {
        _progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const double band = std::max(24.0, width() / 3.0);
        // The band starts just outside the left edge and heads for just outside the right one, so
        // the jump back to 0 is not seen. At width 300 the band is 100 wide and `left` goes from
        // -100 towards 300.
        const double left = -band + _progress * (width() + band);
        QLinearGradient gradient(left, 0, left + band, 0);
        // The three stops share one grey and differ only in alpha, 0 to 90 to 0, which gives the
        // band soft edges.
        QColor grey(0x99, 0x99, 0x99, 0);
        gradient.setColorAt(0, grey);
        grey.setAlpha(90);
        gradient.setColorAt(0.5, grey);
        grey.setAlpha(0);
        gradient.setColorAt(1, grey);
        painter.fillRect(QRectF(left, 0, band, height()), gradient);
    }

private:
    double _progress = 0;
};

}  // namespace

// The period is kept at 1 or more because _frame() divides by it.
AnimationLoop::AnimationLoop(int periodMs, std::function<void(double)> onProgress, QObject* parent)
    : QObject(parent), _periodMs(std::max(1, periodMs)), _onProgress(std::move(onProgress)) {}

void AnimationLoop::start() {
    // The timer is made and connected once and reused by later starts; connecting at each start
    // would run _frame() several times per tick.
    if (_timer == nullptr) {
        _timer = Clock::instance().createTimer(this);
        connect(_timer, &ClockTimer::timeout, this, [this] { _frame(); });
    }
    _startMs = Clock::instance().elapsedMs();
    _progress = 0;
    // The callback runs at once, inside start(), so whatever it touches must exist before the
    // first start.
    _onProgress(0);
    _timer->start(kFrameMs);
}

void AnimationLoop::stop() {
    if (_timer != nullptr) {
        _timer->stop();
    }
}

bool AnimationLoop::isRunning() const {
    return _timer != nullptr && _timer->isActive();
}

void AnimationLoop::_frame() {
    const qint64 elapsed = Clock::instance().elapsedMs() - _startMs;
    // Progress comes from elapsed time and not from counted ticks, so a late tick skips ahead and
    // does not slow the loop. With a period of 2000, 4500 ms elapsed leaves 500 and gives 0.25.
    const double progress = double(elapsed % _periodMs) / _periodMs;
    if (progress == _progress) {
        return;
    }
    _progress = progress;
    _onProgress(progress);
}

// `row` must not be null. The layout makes it a child of this widget, and the effect belongs to
// the row, so both go with this control.
AttentionRow::AttentionRow(QWidget* row, QWidget* parent) : QWidget(parent), _row(row) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    _fade = new QGraphicsOpacityEffect(row);
    _fade->setOpacity(1);
    row->setGraphicsEffect(_fade);
    // The band is a sibling of the row and not its child, so the row's opacity effect does not
    // fade it. It is also outside the layout, which is why resizeEvent() sets its geometry.
    _shimmer = new ShimmerBand(this);
    _shimmer->raise();
    _loop = new AnimationLoop(kPeriodMs, [this](double p) {
        _fade->setOpacity(fadeAt(p));
        static_cast<ShimmerBand*>(_shimmer)->setProgress(p);
    }, this);
}

double AttentionRow::fadeAt(double progress) {
    // Rises fast and then levels off: 0.25 gives 0.4375, 0.5 gives 0.75 and 1 gives 1.
    return 1 - (1 - progress) * (1 - progress);
}

double AttentionRow::opacity() const {
    return _fade->opacity();
}

void AttentionRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _loop->start();
}

void AttentionRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _loop->stop();
    // The loop may stop in mid-fade, so the row is put back to fully opaque; the next show starts
    // again from 0.
    _fade->setOpacity(1);
}

void AttentionRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _shimmer->setGeometry(rect());
}

AttentionRow* AnimationWraper::wrapAnimationFadeInFadeOut(QWidget* row) {
    return new AttentionRow(row);
}

RotatingGradientFrame::RotatingGradientFrame(int periodMs, int margin, QWidget* child, QWidget* parent)
    : QWidget(parent), _periodMs(periodMs), _margin(margin) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The margin is added on both sides so that a glow has room outside the 60-pixel area: a
    // margin of 12 makes the control 84 x 84.
    setFixedSize(kSide + 2 * margin, kSide + 2 * margin);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    if (child != nullptr) {
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
}

QRectF RotatingGradientFrame::area() const {
    return QRectF(_margin, _margin, kSide, kSide);
}

double RotatingGradientFrame::progress() const {
    // There is no loop before the first show, and the gradient then stands at its starting angle.
    return _loop != nullptr ? _loop->progress() : 0;
}

void RotatingGradientFrame::paintEvent(QPaintEvent*) {
    ++_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGradient(painter, progress());
}

void RotatingGradientFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_loop == nullptr) {
        // Made at the first show; it goes with the control.
        _loop = new AnimationLoop(_periodMs, [this](double) { update(); }, this);
    }
    _loop->start();
}

void RotatingGradientFrame::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_loop != nullptr) {
        _loop->stop();
    }
}

// The margin is three times the blur, rounded up: a blur of 2.5 gives 8. It is worked out from the
// parameter because the base is constructed before `_blur` is set.
AnimationGradientCircle::AnimationGradientCircle(double blur, QWidget* child, QWidget* parent)
    : RotatingGradientFrame(kPeriodMs, blur > 0 ? int(std::ceil(3 * blur)) : 0, child, parent), _blur(blur) {}

void AnimationGradientCircle::paintGradient(QPainter& painter, double progress) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const QRectF circle = area();
    QColor clear = ext.incomeYellow;
    clear.setAlpha(0);
    const QLinearGradient gradient = turnedGradient(circle, progress, ext.incomeYellow, clear);
    if (_blur <= 0) {
        painter.setPen(QPen(QBrush(gradient), kStroke));
        painter.setBrush(Qt::NoBrush);
        // A pen paints half its width on each side of the path, so the path moves in by 2.5 to
        // keep the outline inside the area.
        const double inset = kStroke / 2.0;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
        return;
    }
    // The glow: rings fading outward as a normal curve of sigma `blur`, then the circle itself.
    painter.setPen(Qt::NoPen);
    const int reach = int(std::ceil(3 * _blur));
    // Full discs are laid over each other from the largest to the smallest, so the glow builds up
    // towards the circle. With a blur of 4 the outermost, at 12, has opacity of about 0.004 and
    // the one at 4 about 0.21. `reach` equals the margin given to the base, so the largest disc
    // just touches the control's edge.
    for (int d = reach; d >= 1; --d) {
        painter.setOpacity(0.35 * std::exp(-double(d * d) / (2 * _blur * _blur)));
        painter.setBrush(gradient);
        painter.drawEllipse(circle.adjusted(-d, -d, d, d));
    }
    // Without this reset the circle itself would be drawn at the faint opacity of the last ring.
    painter.setOpacity(1);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
}

AnimationGradientRectangle::AnimationGradientRectangle(QWidget* child, QWidget* parent)
    : RotatingGradientFrame(kPeriodMs, 0, child, parent) {}

void AnimationGradientRectangle::paintGradient(QPainter& painter, double progress) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const QLinearGradient gradient = turnedGradient(area(), progress, ext.incomeYellow, ext.green);
    painter.setPen(QPen(QBrush(gradient), kStroke));
    painter.setBrush(Qt::NoBrush);
    // Half the stroke, 3 pixels, keeps the outline inside the area, which has no margin around it
    // here.
    const double inset = kStroke / 2.0;
    painter.drawRoundedRect(area().adjusted(inset, inset, -inset, -inset), 8, 8);
}
