#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class ClockTimer;
class QGraphicsOpacityEffect;

// A progress value running from 0 to 1 over `periodMs` and starting again, on the clock seam. It
// reports only when the value changed.
class AnimationLoop : public QObject {
    Q_OBJECT
public:
    AnimationLoop(int periodMs, std::function<void(double)> onProgress, QObject* parent = nullptr);

    // Starts again at 0.
    void start();
    void stop();
    bool isRunning() const;
    double progress() const { return _progress; }
    int periodMs() const { return _periodMs; }

    static constexpr int kFrameMs = 16;

private:
    void _frame();

    int _periodMs;
    std::function<void(double)> _onProgress;
    QPointer<ClockTimer> _timer;
    qint64 _startMs = 0;
    double _progress = 0;
};

// A row that asks to be noticed: every 2 s it fades in from transparent (easing out) while a grey
// band sweeps across it, for as long as it is shown.
class AttentionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 2000;

    explicit AttentionRow(QWidget* row, QWidget* parent = nullptr);
    QWidget* row() const { return _row; }
    const AnimationLoop* loop() const { return _loop; }
    double opacity() const;
    // The quadratic ease-out of the fade.
    static double fadeAt(double progress);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _row;
    QWidget* _shimmer;
    QGraphicsOpacityEffect* _fade;
    AnimationLoop* _loop;
};

class AnimationWraper {
public:
    // `row` inside the repeating attention effect.
    static AttentionRow* wrapAnimationFadeInFadeOut(QWidget* row);
};

// The frame of the two rotating gradient outlines: a child centred over a 60 x 60 area, a loop
// made at the first show, running only while shown.
class RotatingGradientFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 60;

    const AnimationLoop* loop() const { return _loop; }
    double progress() const;
    int paints() const { return _paints; }

protected:
    RotatingGradientFrame(int periodMs, int margin, QWidget* child, QWidget* parent);

    // The square of the 60 x 60 area inside the control.
    QRectF area() const;
    virtual void paintGradient(QPainter& painter, double progress) = 0;

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _periodMs;
    int _margin;
    AnimationLoop* _loop = nullptr;
    int _paints = 0;
};

// A circle of radius 30 turning a yellow-to-transparent gradient once in 5 s: an outline 5 wide,
// or with a blur a filled circle glowing outward by that blur.
class AnimationGradientCircle : public RotatingGradientFrame {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 5000;
    static constexpr int kStroke = 5;

    AnimationGradientCircle(double blur, QWidget* child, QWidget* parent = nullptr);

protected:
    void paintGradient(QPainter& painter, double progress) override;

private:
    double _blur;
};

// A rounded 60 x 60 square (radius 8) outlined 6 wide with a yellow-to-green gradient turning
// once a second.
class AnimationGradientRectangle : public RotatingGradientFrame {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1000;
    static constexpr int kStroke = 6;

    explicit AnimationGradientRectangle(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintGradient(QPainter& painter, double progress) override;
};
