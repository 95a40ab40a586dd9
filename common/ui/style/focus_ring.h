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
// draw no focus of their own, so one ring serves them all. Text fields show their caret and labels
// their focused link instead; neither gets a ring.
//
// Tab stops only where the ring can show: it passes over a widget that holds controls of its own (a
// page, a scroll area around a form: its controls are the stops, and a scroll area scrolls to the one
// focused) and over one without a size (a widget that takes the keys away from every field).
class FocusRing : public QObject {
public:
    // The application's one ring; installing again changes nothing.
    static void install();
    // Whether a control with the focus gets the ring when the keyboard moved it there.
    static bool drawsFor(const QWidget* widget);
    // Whether Tab passes over `widget` (see above).
    static bool passedOverByTab(const QWidget* widget);
    // The ring on `widget` follows the shape it draws: its corner radius (6 when not set; a negative
    // radius makes it half the height: a pill) and how far inside its edges the drawn shape lies. A
    // control that moves its shape (the part of it the keys are on) sets it again; a shown ring follows.
    static void setShape(QWidget* widget, double radius, QMargins inset = {});
    // Draws the ring round `box` (a part of a control that draws its own keyboard focus: a menu's row).
    static void paint(QPainter& painter, const QRectF& box, double radius, const QPalette& palette);
    // The control the ring is shown on now, or nullptr.
    static QWidget* shownOn();

    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void _follow(QWidget* focus);
    // Moves the focus on from a widget Tab passes over, the way the key went.
    void _passOver(QWidget* widget, bool next);

    QPointer<QWidget> _ring;
    QPointer<QWidget> _target;
    // The keyboard moves the focus: set by Tab and Backtab, cleared by a press of the mouse.
    bool _byKeyboard = false;
    bool _followQueued = false;
    // Where a run of passing over started: coming back to it ends the run (nothing else to stop at).
    QPointer<QWidget> _passStart;
};
