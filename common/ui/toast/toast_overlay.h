#pragma once

#include "common/utils/toast/toast_utils.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// One toast on screen: a rounded bubble of readable white text centred on its window.
class ToastBubble : public QWidget {
    Q_OBJECT
public:
    ToastBubble(QWidget* window, const QString& text, ToastKind kind);

    const QString& text() const { return _text; }
    QColor background() const;
    ToastKind kind() const { return _kind; }
    bool isFadingOut() const { return _fadingOut; }
    // Fades out, then deletes itself.
    void fadeOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();
    QRect _textRect(int width) const;

    QString _text;
    ToastKind _kind;
    QGraphicsOpacityEffect* _opacity;
    QPropertyAnimation* _fade;
    bool _fadingOut = false;
};

// The on-screen presenter of ToastUtils (start-up registers one for the main window): toasts
// centred on the window, error toasts on red, the others on dark grey; a new toast replaces the one
// shown. The time shown runs on the clock.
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
