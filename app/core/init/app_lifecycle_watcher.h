#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;

// Tells the application's lifecycle on the event bus (XEvent::appLifecycleState) in the states the
// chat controller reads: "paused" while the main window is minimised or hidden (or the system hides
// the application), "resumed" when it shows again, "detached" when the application quits. Only
// changes are told.
class AppLifecycleWatcher : public QObject {
    Q_OBJECT
public:
    // Follows the application's state and its quitting from now on.
    explicit AppLifecycleWatcher(QObject* parent = nullptr);

    // Follows `window` (the main window) too.
    void watch(QWidget* window);
    // The state last told; empty before the first change.
    const QString& state() const { return _state; }
    // The application quits: "detached", delivered before this returns (the event loop runs no
    // more, and the caches must be written now).
    void quitting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _update();
    void _report(const QString& state);

    QPointer<QWidget> _window;
    bool _appHidden = false;
    QString _state;
};
