/*
 * Fills the panel section with its rows and runs the work behind them as coroutines. A click
 * starts a task that has the host draw the picture and then awaits the callback with it; the run
 * over the store sizes first writes orientation and device to the host's store and waits for the
 * application to settle. The _busy flag keeps the two screenshot tasks from overlapping. The
 * section may go away during a wait, so the tasks take a LifeToken at their start and check it
 * before they use members again.
 */
#include "common/ui/device_preview/device_preview_screenshot.h"

#include "common/ui/device_preview/device_preview_host.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/widget_style/widget_style.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// The small running bar a row shows while a screenshot is under way.
QProgressBar* busyBar() {
    auto* bar = new QProgressBar;
    // With minimum and maximum both 0 a QProgressBar shows an endless busy animation, so no value
    // has to be set.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(36, 4);
    bar->hide();
    return bar;
}

QLabel* toggleText() {
    auto* label = new QLabel(KitText::previewToggle.text());
    label->setContentsMargins(8, 2, 4, 2);
    WidgetStyle::setTextStyle(label, TextStyleName::f_14_blue1);
    return label;
}

}  // namespace

DevicePreviewScreenshot::DevicePreviewScreenshot(DevicePreviewHost* host, ScreenshotCallback onScreenshot,
                                                 QList<ScreenShotDevice> devices, QWidget* parent)
    : PreviewSection(KitText::previewSectionScreenshot.text(), parent),
      _host(host),
      _onScreenshot(std::move(onScreenshot)),
      _devices(std::move(devices)) {
    setObjectName(QStringLiteral("devicePreviewScreenshot"));
    // Makes one bar per row and records it in _progress, through which _setBusy() reaches it.
    // Three store sizes give five bars: two screenshot rows and three device rows.
    const auto progress = [this] {
        QProgressBar* bar = busyBar();
        _progress.append(bar);
        return bar;
    };
    _single = addRow({QStringLiteral("single-screenshot"), KitText::previewTakeScreenshot.text(),
                      KitText::previewSelectedDevice.text(), progress(),
                      [this] { startGuarded(takeScreenshot(), QStringLiteral("preview.screenshot")); }});
    _multiple = addRow({QStringLiteral("muliple-screenshot"), KitText::previewTakeScreenshots.text(),
                        KitText::previewAllDevices.text(), progress(),
                        [this] { startGuarded(takeMultipleScreenshots(), QStringLiteral("preview.screenshots")); }});
    for (const ScreenShotDevice& entry : std::as_const(_devices)) {
        const QString id = entry.device.identifier.toString();
        addRow({QStringLiteral("devices-") + id, id, std::nullopt, progress(), [this, entry] {
                    // The coroutine lambda captures nothing and takes its values as parameters:
                    // parameters are copied into the coroutine's frame, while captures would die
                    // with the temporary lambda at the first suspension.
                    startGuarded(
                        [](DevicePreviewScreenshot* self, ScreenShotDevice chosen, LifeToken life) -> QCoro::Task<void> {
                            co_await life.guard(self->changeDevice(std::move(chosen)));
                            self->_setBusy(false);
                        }(this, entry, _life.token()),
                        QStringLiteral("preview.changeDevice"));
                }});
    }
    // The subtitle "jpg" is a starting text that _refresh() replaces below with the current
    // setting.
    _format = addRow({QStringLiteral("screenshot-image-foramt"), KitText::previewScreenshotFormat.text(),
                      QStringLiteral("jpg"),
                      toggleText(), [this] {
                          DevicePreviewUtil::setUseJpgScreenshots(!DevicePreviewUtil::useJpgScreenshots());
                          _refresh();
                      }});
    _refresh();
}

void DevicePreviewScreenshot::_refresh() {
    if (QLabel* format = subtitleOf(_format)) {
        format->setText(DevicePreviewUtil::useJpgScreenshots() ? QStringLiteral("jpg") : QStringLiteral("png"));
    }
}

void DevicePreviewScreenshot::_setBusy(bool busy) {
    _busy = busy;
    setRowEnabled(_single, !busy);
    setRowEnabled(_multiple, !busy);
    for (QProgressBar* bar : std::as_const(_progress)) {
        bar->setVisible(busy);
    }
}

QCoro::Task<void> DevicePreviewScreenshot::takeScreenshot() {
    // The test and _setBusy(true) run without a suspension between them, so a second click cannot
    // slip in and start another screenshot.
    if (_busy || _host == nullptr) {
        co_return;
    }
    const LifeToken life = _life.token();
    _setBusy(true);
    std::exception_ptr error;
    try {
        const DeviceScreenshot shot = _host->screenshot();
        if (_onScreenshot) {
            co_await _onScreenshot(this, shot);
        }
    } catch (...) {
        // The error is kept until busy has been cleared, so the rows come back after a failure as
        // well as after a success.
        error = std::current_exception();
    }
    life.check();
    _setBusy(false);
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> DevicePreviewScreenshot::takeMultipleScreenshots() {
    if (_busy || _host == nullptr) {
        co_return;
    }
    const LifeToken life = _life.token();
    _setBusy(true);
    std::exception_ptr error;
    try {
        for (const ScreenShotDevice& entry : _devices) {
            // The switch has to finish before the picture is drawn, or it would show the previous
            // device. If the second of three entries fails, the first has been handed over, the
            // third is not taken, and the preview stays on the second device.
            co_await changeDevice(entry);
            life.check();
            const DeviceScreenshot shot = _host->screenshot();
            if (_onScreenshot) {
                co_await _onScreenshot(this, shot);
            }
            life.check();
        }
    } catch (...) {
        error = std::current_exception();
    }
    // An exception from the loop also arrives here, so the token is checked once more before
    // _setBusy() touches the section.
    life.check();
    _setBusy(false);
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> DevicePreviewScreenshot::changeDevice(ScreenShotDevice entry) {
    const LifeToken life = _life.token();
    co_await asureOrientation(entry.orientation);
    life.check();
    if (_host != nullptr) {
        _host->store().selectDevice(entry.device.identifier.name);
    }
    co_await DevicePreviewHost::refreshApp();
    life.check();
    // Confirms the orientation after the device switch. Going from portrait to a landscape entry,
    // the first call turns and waits, and this one finds landscape and returns at once.
    co_await asureOrientation(entry.orientation);
}

QCoro::Task<void> DevicePreviewScreenshot::asureOrientation(PreviewOrientation orientation) {
    const LifeToken life = _life.token();
    // The store is read anew on each pass because it may change during the wait. Normally pass 0
    // turns and pass 1 finds the match; after three turns the task ends without reporting a
    // mismatch.
    for (int pass = 0; pass < 3 && _host != nullptr; ++pass) {
        DevicePreviewData data = _host->store().data();
        if (data.orientation == orientation) {
            co_return;
        }
        data.orientation = data.orientation == PreviewOrientation::portrait ? PreviewOrientation::landscape
                                                                             : PreviewOrientation::portrait;
        _host->store().setData(data);
        co_await DevicePreviewHost::refreshApp();
        life.check();
    }
}
