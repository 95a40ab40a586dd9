#pragma once

#include "common/ui/device_preview/preview_section.h"

#include <QPointer>

class DevicePreviewHost;
class QLabel;

// The host's own section ("Device"): one row per device (the selected one ticked), the orientation
// and whether the preview is switched on.
class PreviewDeviceSection : public PreviewSection {
    Q_OBJECT
public:
    explicit PreviewDeviceSection(DevicePreviewHost* host, QWidget* parent = nullptr);

private:
    void _refresh();

    QPointer<DevicePreviewHost> _host;
    QList<QLabel*> _ticks;
    QWidget* _orientation = nullptr;
    QWidget* _enabled = nullptr;
};
