#pragma once

#include "common/ui/medias/animation/box_fit.h"
#include "common/ui/medias/animation/lottie_animation.h"

#include <QWidget>

#include <functional>
#include <memory>

class ClockTimer;

// Plays a vector animation in its box, from the first frame, repeating without end. Frames are
// drawn at the box's size on the screen's pixel ratio; the pace comes from the clock.
class LottieView : public QWidget {
    Q_OBJECT
public:
    explicit LottieView(std::shared_ptr<LottieAnimation> animation, BoxFit fit = BoxFit::contain,
                        QWidget* parent = nullptr);

    const std::shared_ptr<LottieAnimation>& animation() const { return _animation; }
    int currentFrame() const { return _frame; }
    bool isPlaying() const;

    void play();
    void stop();
    // Frames are clipped to a rectangle with these rounded corners (none at 0).
    void setCornerRadius(double radius);
    double cornerRadius() const { return _radius; }
    // Every frame passes through `filter` before it is drawn (none: drawn as rendered). A filter of
    // the frame itself rather than a graphics effect, which a fading parent's effect would swallow.
    using FrameFilter = std::function<QImage(const QImage& frame)>;
    void setFrameFilter(FrameFilter filter);
    bool hasFrameFilter() const { return static_cast<bool>(_filter); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _advance();

    std::shared_ptr<LottieAnimation> _animation;
    BoxFit _fit;
    ClockTimer* _timer;
    qint64 _startedMs = 0;
    int _frame = 0;
    bool _wanted = true;
    double _radius = 0;
    FrameFilter _filter;
};
