#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

// Tells a widget whose sizes are taken from its window's (a share of the window's width, at most a
// third of it) that the window changed size: at every resize of the window it is shown in, and when
// it comes into another window. A desktop window is resized all the time, so such sizes are worked
// out again then, never taken once at construction. The follower is the widget's child and ends
// with it.
class WindowSizeFollower : public QObject {
public:
    // Calls `changed` with the window's new size (the size `screenSizeOf` gives) whenever it changes.
    static WindowSizeFollower* follow(QWidget* widget, std::function<void(QSize)> changed);

    // The size last told (empty before the widget was in a window).
    QSize size() const { return _told; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowSizeFollower(QWidget* widget, std::function<void(QSize)> changed);
    void _watchWindow();
    void _tell();

    QWidget* _widget;
    std::function<void(QSize)> _changed;
    QPointer<QWidget> _window;
    QSize _told;
};
