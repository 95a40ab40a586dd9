#pragma once

#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/device_preview/preview_section.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QPointer>

class DevicePreviewHost;
class QProgressBar;

// The "Screenshot" section of the preview's panel: a screenshot of the selected device, or one of
// each store size in turn (switching device and orientation and letting the application settle
// first), each handed to the callback; a row per store size to switch to it; the picture format;
// the folder they are saved into. While a screenshot runs the two screenshot rows are disabled.
class DevicePreviewScreenshot : public PreviewSection {
    Q_OBJECT
public:
    DevicePreviewScreenshot(DevicePreviewHost* host, ScreenshotCallback onScreenshot, QList<ScreenShotDevice> devices,
                            QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }

    // One screenshot of the selected device. A failure clears busy and is passed on.
    QCoro::Task<void> takeScreenshot();
    // One screenshot per store size, strictly one after the other; a failure skips the rest.
    QCoro::Task<void> takeMultipleScreenshots();
    // Shows the entry's device in its orientation, letting the application settle.
    QCoro::Task<void> changeDevice(ScreenShotDevice entry);
    // Turns the preview until it shows `orientation` (at most three turns).
    QCoro::Task<void> asureOrientation(PreviewOrientation orientation);

private:
    void _setBusy(bool busy);
    void _refresh();

    QPointer<DevicePreviewHost> _host;
    ScreenshotCallback _onScreenshot;
    QList<ScreenShotDevice> _devices;
    bool _busy = false;
    QWidget* _single = nullptr;
    QWidget* _multiple = nullptr;
    QWidget* _format = nullptr;
    QList<QProgressBar*> _progress;
    Lifetime _life;
};
