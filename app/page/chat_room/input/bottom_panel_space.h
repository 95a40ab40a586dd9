#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// What the room's bottom bars keep free below them (DevicePreviewUtil::bottomPanelOffset), kept up to
// date for one widget: the space depends on the window's width (below 700 px the preview host's
// tool bar covers the bottom) and on whether the preview is switched on, so it is read again when
// the window or the preview host is resized and when the preview's settings change. `apply` gets
// the space at once and again whenever it changes.
class BottomPanelSpace : public QObject {
public:
    BottomPanelSpace(QWidget* owner, std::function<void(double offset)> apply);

    double offset() const { return _offset; }
    // Reads the space again and applies it when it changed.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _watch();

    QWidget* _owner;
    std::function<void(double)> _apply;
    double _offset = 0;
    QPointer<QWidget> _window;
    QPointer<QWidget> _host;
    QPointer<QObject> _store;
};
