#pragma once

#include "common/ui/device_preview/device_preview_store.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/device_preview/preview_device.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QGraphicsPathItem;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class QScrollArea;
class PreviewFrameItem;
class PreviewScreen;

// The developer preview around the application: the application drawn at a device's logical size
// inside the device's frame (scaled to the room there is), in portrait or landscape, with a tool
// panel of sections beside it (below it, behind a "Tools" bar, in a window narrower than 700
// pixels). With its preview switched off the application fills the host.
class DevicePreviewHost : public QWidget {
    Q_OBJECT
public:
    using SectionBuilder = std::function<QWidget*(DevicePreviewHost& host)>;

    static constexpr int kPanelWidth = 320;
    static constexpr int kToolbarHeight = 52;
    static constexpr int kSmallWidth = 700;

    DevicePreviewHost(QWidget* app, const DevicePreviewData& data, QList<PreviewDevice> devices,
                      QList<SectionBuilder> sections, QWidget* parent = nullptr);
    ~DevicePreviewHost() override;

    DevicePreviewStore& store() { return *_store; }
    const QList<PreviewDevice>& devices() const { return _devices; }
    // The store's device, else the first one.
    PreviewDevice selectedDevice() const;
    QWidget* appRoot() const { return _app; }
    // The previewed screen: the status bar, the application and the home indicator, at the device's
    // logical size.
    QWidget* screen() const;
    QGraphicsView* stage() const { return _view; }
    QWidget* toolPanel() const;
    // The sections of the tool panel, in order.
    const QList<QWidget*>& sections() const { return _sections; }

    // The previewed screen in device pixels, as PNG.
    DeviceScreenshot screenshot() const;
    // Rebuilds every view that follows the theme, then lets the application settle for a second.
    static QCoro::Task<void> refreshApp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _apply();
    void _layoutPanel();

    DevicePreviewStore* _store;
    QList<PreviewDevice> _devices;
    QPointer<QWidget> _app;
    PreviewScreen* _screen = nullptr;
    QGraphicsScene* _scene = nullptr;
    QGraphicsView* _view = nullptr;
    PreviewFrameItem* _frame = nullptr;
    QGraphicsPathItem* _clip = nullptr;
    QGraphicsProxyWidget* _proxy = nullptr;
    QScrollArea* _panel = nullptr;
    QWidget* _toolbar = nullptr;
    QList<QWidget*> _sections;
    bool _panelOpen = false;
};
