/*
 * Lets the user pick the previewed device, turn it and switch the preview on or off. A tap only
 * writes to the host's store; the store's change signal then leads to _refresh(), which reads the
 * state back and updates the ticks and subtitles. Theme changes take the same path.
 */
#include "common/ui/device_preview/preview_device_section.h"

#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/widget_style/widget_style.h"

#include <QLabel>

namespace {

// Only a caption: it has no action of its own, as the tap belongs to the row that holds it.
QLabel* toggleLabel() {
    auto* label = new QLabel(KitText::previewToggle.text());
    label->setContentsMargins(8, 2, 4, 2);
    WidgetStyle::setTextStyle(label, TextStyleName::f_14_blue1);
    return label;
}

// arg() prints a double without trailing zeros, so the iPhone 8 Plus reads "414 × 736 · @3x". The
// size is the one stored in the record, whatever the orientation.
QString sizeText(const PreviewDevice& device) {
    return QStringLiteral("%1 × %2 · @%3x")
        .arg(device.screenSize.width())
        .arg(device.screenSize.height())
        .arg(device.pixelRatio);
}

}  // namespace

// The host must not be null here, since its device list and store are used directly. The later
// null checks cover a host destroyed before this section.
PreviewDeviceSection::PreviewDeviceSection(DevicePreviewHost* host, QWidget* parent)
    : PreviewSection(KitText::previewSectionDevice.text(), parent), _host(host) {
    setObjectName(QStringLiteral("previewDeviceSection"));
    for (const PreviewDevice& device : host->devices()) {
        const QString name = device.identifier.name;
        auto* tick = new QLabel;
        // The fixed size keeps the row's layout still when the pixmap is cleared.
        tick->setFixedSize(24, 24);
        // Ticks are appended in the order of the device list, and _refresh() pairs the two by
        // index.
        _ticks.append(tick);
        // The name is captured by value because the action runs long after the loop variable is
        // gone.
        addRow({QStringLiteral("device-") + name, device.name, sizeText(device), tick, [this, name] {
                    if (_host != nullptr) {
                        _host->store().selectDevice(name);
                    }
                }});
    }
    _orientation = addRow({QStringLiteral("preview-orientation"), KitText::previewOrientation.text(),
                           KitText::previewPortrait.text(), toggleLabel(), [this] {
                               if (_host != nullptr) {
                                   // Works on a copy and hands the whole record back, so the other
                                   // settings keep their values.
                                   DevicePreviewData data = _host->store().data();
                                   data.orientation = data.orientation == PreviewOrientation::portrait
                                                          ? PreviewOrientation::landscape
                                                          : PreviewOrientation::portrait;
                                   _host->store().setData(data);
                               }
                           }});
    _enabled = addRow({QStringLiteral("preview-enabled"), KitText::previewEnabled.text(), KitText::previewOn.text(),
                       toggleLabel(),
                       [this] {
                           if (_host != nullptr) {
                               DevicePreviewData data = _host->store().data();
                               data.isEnabled = !data.isEnabled;
                               _host->store().setData(data);
                           }
                       }});
    connect(&host->store(), &DevicePreviewStore::changed, this, &PreviewDeviceSection::_refresh);
    AppTheme::listen(this, [this] { _refresh(); });
    // The rows were created with fixed texts for portrait and on; this call replaces them with the
    // actual state.
    _refresh();
}

void PreviewDeviceSection::_refresh() {
    if (_host == nullptr) {
        return;
    }
    const QString selected = _host->selectedDevice().identifier.name;
    const QList<PreviewDevice>& devices = _host->devices();
    // Stops at the shorter of the two lists, so a device list of another length cannot cause an
    // index out of range.
    for (int i = 0; i < _ticks.size() && i < devices.size(); ++i) {
        QLabel* tick = _ticks[i];
        const bool chosen = devices[i].identifier.name == selected;
        // The colour is drawn into the pixmap, so a new theme needs a new pixmap.
        tick->setPixmap(chosen ? MaterialIcons::pixmap(QStringLiteral("check"), 20, KitStyle::color(PaletteColor::c_blue1), 2.0)
                               : QPixmap());
    }
    const DevicePreviewData& data = _host->store().data();
    const bool portrait = data.orientation == PreviewOrientation::portrait;
    subtitleOf(_orientation)->setText(portrait ? KitText::previewPortrait.text() : KitText::previewLandscape.text());
    subtitleOf(_enabled)->setText(data.isEnabled ? KitText::previewOn.text() : KitText::previewOff.text());
}
