#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>

class QPainter;
class QPalette;
class QRectF;
class QWidget;

// Shows where the keyboard is: a ring in the palette's highlight colour just inside the control that
// has the focus, from the moment Tab or Backtab moves it until the next press of the mouse, as desktop
// styles draw their focus frames for keyboard users. Most of the kit's controls paint themselves and
// draw no focus of their own, so one ring serves them all. Editable text fields show their caret and
// labels their focused link instead; neither gets a ring. A read-only field that opens a chooser is
// a control like any other and gets it.
//
// One ring at a time: while a popup (a menu) has the keys, the control that opened it shows none; the
// popup shows where its keys are itself.
//
// Tab stops only where the ring can show: it passes over a widget that holds controls of its own (a
// page, a scroll area around a form: its controls are the stops, and a scroll area scrolls to the one
// focused; a text field holding its own buttons stays a stop) and over one without a size (a widget
// that takes the keys away from every field).
class FocusRing : public QObject {
public:
    // The shape a control draws, which its ring follows: the corner radius (a negative radius makes
    // it half the height: a pill) and how far inside the control's edges the drawn shape lies.
    struct Shape {
        double radius = 6;
        QMargins inset = {};
        bool operator==(const Shape&) const = default;
    };

    // The application's one ring; installing again changes nothing.
    static void install();
    // Whether a control with the focus gets the ring when the keyboard moved it there.
    static bool drawsFor(const QWidget* widget);
    // Whether Tab passes over `widget` (see above).
    static bool passedOverByTab(const QWidget* widget);
    // The ring on `widget` follows `shape`. A control that moves its shape (the part of it the keys
    // are on) sets it again; a shown ring follows.
    static void setShape(QWidget* widget, Shape shape);
    static void setShape(QWidget* widget, double radius, QMargins inset = {}) { setShape(widget, Shape{radius, inset}); }
    // The shape set for `widget`, or the default one.
    static Shape shapeOf(const QWidget* widget);
    // `widget` draws the keyboard's focus itself, on the part of it the keys are on (a link in a
    // text), with `paint`; it gets no ring of its own.
    static void setDrawnByItself(QWidget* widget);
    // Draws the ring round `box` (a part of a control that draws its own keyboard focus: a menu's row).
    static void paint(QPainter& painter, const QRectF& box, double radius, const QPalette& palette);
    // The control the ring is shown on now, or nullptr.
    static QWidget* shownOn();
    // Whether the keyboard moves the focus now (a Tab or Backtab since the last press of the mouse):
    // a control that draws its own keyboard focus shows it only then.
    static bool byKeyboard();

    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    // Puts the ring on the widget that has the focus now (or takes it away).
    void _follow();
    // Moves the focus on from a widget Tab passes over, the way the key went; false when there is
    // nowhere else to go (the widget keeps the focus).
    bool _passOver(QWidget* widget, bool next);

    QPointer<QWidget> _ring;
    QPointer<QWidget> _target;
    // The keyboard moves the focus: set by Tab and Backtab, cleared by a press of the mouse.
    bool _byKeyboard = false;
    bool _followQueued = false;
    // Where a run of passing over started: coming back to it ends the run (nothing else to stop at).
    QPointer<QWidget> _passStart;
};
