#pragma once

#include <QObject>
#include <QString>

enum class PreviewOrientation { portrait, landscape };

// What the preview shows: whether it is switched on (the application inside the device's frame) or
// off (the application filling the host), the device, its orientation, the locale and dark mode.
struct DevicePreviewData {
    bool isToolbarVisible = true;
    bool isEnabled = true;
    PreviewOrientation orientation = PreviewOrientation::portrait;
    // The identifier name of the selected device; empty: the host's first device.
    QString deviceIdentifier;
    QString locale = QStringLiteral("en-US");
    bool isFrameVisible = true;
    bool isDarkMode = false;
    double textScaleFactor = 1.0;

    bool operator==(const DevicePreviewData&) const = default;
};

// The preview host's state, which the views below the host read and replace; tells its listeners
// of every change.
class DevicePreviewStore : public QObject {
    Q_OBJECT
public:
    explicit DevicePreviewStore(DevicePreviewData data, QObject* parent = nullptr)
        : QObject(parent), _data(std::move(data)) {}

    const DevicePreviewData& data() const { return _data; }
    void setData(const DevicePreviewData& data) {
        if (data == _data) {
            return;
        }
        _data = data;
        Q_EMIT changed();
    }

    void toggleDarkMode() {
        DevicePreviewData next = _data;
        next.isDarkMode = !next.isDarkMode;
        setData(next);
    }
    void selectDevice(const QString& identifierName) {
        DevicePreviewData next = _data;
        next.deviceIdentifier = identifierName;
        setData(next);
    }

Q_SIGNALS:
    void changed();

private:
    DevicePreviewData _data;
};
