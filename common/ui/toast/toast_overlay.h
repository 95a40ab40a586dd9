#pragma once

#include "common/ui/toast/toast_utils.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// One toast on screen: a rounded bubble of readable text centred on its window: dark grey for plain
// toasts and warnings, light green for successes, red for errors. It keeps above the window's other
// children, except those marked with the property `coversToastsProperty` (a lock that hides all).
class ToastBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr char coversToastsProperty[] = "qb_coversToasts";

    ToastBubble(QWidget* window, const QString& text, ToastKind kind);

    const QString& text() const { return _text; }
    QColor background() const;
    QColor foreground() const;
    ToastKind kind() const { return _kind; }
    bool isFadingOut() const { return _fadingOut; }
    // Fades out, then deletes itself.
    void fadeOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();
    void _raise();
    QRect _textRect(int width) const;

    QString _text;
    ToastKind _kind;
    QGraphicsOpacityEffect* _opacity;
    QPropertyAnimation* _fade;
    bool _fadingOut = false;
};

// The on-screen presenter of ToastUtils (the overlays of the main window register it): one toast at a
// time centred on the window, a new toast replacing the one shown; the time shown runs on the clock.
class ToastOverlay : public ToastPresenter {
public:
    explicit ToastOverlay(QWidget* window);

    void show(const QString& text, ToastKind kind, int milliseconds) override;
    // The toast on screen (not counting one that is fading out).
    ToastBubble* current() const;

private:
    QPointer<QWidget> _window;
    QPointer<ToastBubble> _current;
};
