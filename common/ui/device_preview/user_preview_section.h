#pragma once

#include "common/ui/device_preview/preview_section.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QPointer>

class DevicePreviewHost;
class QLabel;
class QSlider;

// The application's own tools in the preview's panel ("UserDefinedTools"): the font scaling factor
// and its slider, the preview's dark mode, the page stack with a back button, a window kept on top
// (desktop) and the local test page.
class UserPreviewSection : public PreviewSection {
    Q_OBJECT
public:
    explicit UserPreviewSection(DevicePreviewHost* host, QWidget* parent = nullptr);

    // Whether the window stays on top, as this section knows it: the platform's first answer, then
    // this section's own toggles.
    Rx<bool>& alwaysOnTop() { return _alwaysOnTop; }
    QSlider* fontSlider() const { return _slider; }

    // The dark-mode row: toggles the preview's dark mode, tells the application theme (a theme that
    // follows the system takes the preview's brightness) and, when the theme does not follow the
    // system, says that nothing will change.
    void toggleDarkMode();
    // The always-on-top row: asks the platform for the other state and shows it at once.
    void toggleAlwaysOnTop();

private:
    void _refresh();

    QPointer<DevicePreviewHost> _host;
    Rx<bool> _alwaysOnTop{false};
    QSlider* _slider = nullptr;
    QLabel* _fontGlyph = nullptr;
    QLabel* _brightnessGlyph = nullptr;
    QWidget* _fontRow = nullptr;
    QWidget* _darkRow = nullptr;
    QWidget* _stackRow = nullptr;
    QWidget* _topRow = nullptr;
    Lifetime _life;
};
