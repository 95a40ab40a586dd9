#pragma once

#include <QWidget>

// The host's main window: the view the application library fills.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    // Origin and size in logical pixels; Qt scales them by the monitor's DPI.
    static constexpr int originX = 10;
    static constexpr int originY = 10;
    static constexpr int width = 1280;
    static constexpr int height = 720;

    explicit HostWindow(QWidget* parent = nullptr);
};
