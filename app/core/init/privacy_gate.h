#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Covers the application with the lock page while the privacy lock is engaged, so nothing behind it
// shows, the toasts of the window included: the cover lies over the gate's place in its window, above
// the window's toasts. The lock page comes from a factory the privacy utilities register (LockPage in
// the ServiceRegistry); without one an opaque cover in the theme's background stands in, which hides
// the content just the same. Lock, unlock and the application's state changes are logged and do
// nothing else.
class PrivacyGate : public QWidget {
    Q_OBJECT
public:
    // The lock page the privacy utilities provide.
    struct LockPage {
        std::function<QWidget*()> make;
    };

    explicit PrivacyGate(QWidget* content, QWidget* parent = nullptr);
    ~PrivacyGate() override;

    QWidget* content() const { return _content; }
    bool isLocked() const { return _cover != nullptr; }
    QWidget* cover() const { return _cover; }

    // Shows the lock page over everything at once.
    void lock();
    void unlock();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void _placeCover();

    QPointer<QWidget> _content;
    QPointer<QWidget> _cover;
};
