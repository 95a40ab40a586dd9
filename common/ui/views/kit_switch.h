#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSize>

#include <optional>

class QVariantAnimation;
struct ThemeData;

// The application's on/off switch, one look on every page: a 35 x 18 rounded track with a 16-pixel
// knob, coloured from the theme's scheme as a Material switch is (on: the knob in the scheme's
// secondary colour on a track of the same colour at half opacity, so light blue on the default blue
// theme; off: a light knob on a grey track), the knob sliding over 200 ms. Keyboard focus rings the
// track. It toggles on a click and on Space, as any check box.
class KitSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kSize{35, 18};
    static constexpr int kKnob = 16;
    static constexpr int kAnimationMs = 200;

    // The colours of one state of the switch in a theme.
    struct Colors {
        QColor track;
        QColor knob;
    };
    static Colors colorsOf(bool on, bool enabled, const ThemeData& theme);

    explicit KitSwitch(bool on = false, QWidget* parent = nullptr);

    // Where the knob stands: 0 off, 1 on, in between while it slides.
    double position() const { return _position; }
    // Continues the slide of the switch this one replaces (a page that builds itself anew after a
    // toggle): the knob starts where `position` left it and slides on to this switch's state.
    void slideFrom(double position);
    // The knob's rectangle at the current position.
    QRectF knobRect() const;
    // A colour of its own when on, in place of the scheme's (a page that names one): the knob in it
    // on a track of it at half opacity.
    void setActiveColor(std::optional<QColor> colour);
    // The colours it is drawn in when on.
    Colors onColors() const;

    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void _slideTo(bool on);
    void _slide(double from, double to);

    double _position = 0;
    QVariantAnimation* _slider = nullptr;
    std::optional<QColor> _activeColor;
};
