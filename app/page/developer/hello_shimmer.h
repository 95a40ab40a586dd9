#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class AnimationLoop;

// A text animated in a loop while it is shown: each turn of 1200 ms it fades in and slides up into
// place while a band of 0xFF80DDFF sweeps across it.
class HelloShimmer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1200;
    static constexpr QRgb kShimmerColor = 0xFF80DDFF;
    // The slide starts this share of the height below the text's place.
    static constexpr double kSlideShare = 0.5;

    explicit HelloShimmer(QString text, QWidget* parent = nullptr);

    const AnimationLoop* loop() const { return _loop; }
    double opacityAt(double progress) const;
    // How far below its place the text is drawn.
    double offsetAt(double progress) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString _text;
    AnimationLoop* _loop;
    double _progress = 0;
};
