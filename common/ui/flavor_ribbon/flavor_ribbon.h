#pragma once

#include <QWidget>

// A red ribbon across the bottom-start corner of its parent, naming the build flavour. It follows
// the parent's size, stays on top and lets the mouse through. It hides no control: over a control
// (a button, a card that takes a tap) it draws nothing, and while the pointer is over its corner, or
// the keyboard focus is on a control under it, it steps aside too.
class FlavorRibbon : public QWidget {
    Q_OBJECT
public:
    FlavorRibbon(const QString& text, QWidget* parent);

    // `root` itself when no ribbon is shown (FlavorConfigUtil::showsBanner); otherwise a new view
    // holding `root` with the ribbon over its bottom-start corner. The returned view takes `root` as
    // its child.
    static QWidget* banner(QWidget* root);

    const QString& text() const { return _text; }
    // Whether it has stepped aside for the pointer or the focused control.
    bool isAside() const { return _pointerOver || _focusUnder; }
    // How far from the corner, along either edge, the band reaches.
    double cornerReach() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();
    // Whether `point` (in the parent's coordinates) lies in the corner the band closes off.
    bool _inCorner(const QPointF& point) const;
    void _followPointer(const QPointF& global);
    void _followFocus(QWidget* focus);
    // A control the user reaches (focusable, a button or a tap target with a pointing hand), not a
    // page or list reaching into the corner.
    bool _isControl(const QWidget* widget) const;
    bool _controlBeneath() const;
    // The distance from the corner to the band's middle line, across the diagonal.
    double centreLineDistance() const;

    QString _text;
    bool _pointerOver = false;
    bool _focusUnder = false;
};
