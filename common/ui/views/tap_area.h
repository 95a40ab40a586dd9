#pragma once

#include <QWidget>

#include <functional>

// A tappable area around one child: a press-and-release inside it runs the tap action, a press held
// for half a second runs the long-press action instead. With feedback it shows the press (and the
// hover) as a light ink over the child, rounded to `radius`; without it nothing shows.
class TapArea : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onTap = {};
        std::function<void()> onLongPress = {};
        bool feedback = true;
        double radius = 0;
        // Runs the tap action after the release event is done, for an action that rebuilds (and so
        // deletes) the area.
        bool queued = false;
        // The empty space beside a sheet that a tap closes: for the mouse only, never a Tab stop (the
        // keys close the sheet by Escape or its close button), no feedback and the plain cursor.
        bool backdrop = false;
    };

    TapArea(QWidget* child, Options options, QWidget* parent = nullptr);
    // `child` in a tap area, or `child` itself when there is neither a tap nor a long-press action.
    static QWidget* around(QWidget* child, Options options);

    QWidget* child() const { return _child; }
    bool hasTap() const { return static_cast<bool>(_options.onTap); }
    bool hasFeedback() const { return _options.feedback; }
    bool isPressed() const { return _pressed; }
    void setOnTap(std::function<void()> onTap);

    static constexpr int longPressMs = 500;
    // Whether `event` is a key that taps the control with the focus: Enter, Return or Space.
    static bool isTapKey(const QKeyEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _takeTabStop();

    QWidget* _child;
    Options _options;
    bool _pressed = false;
    bool _hovered = false;
    bool _longPressed = false;
    int _pressGeneration = 0;
};
