#pragma once

#include "common/utils/platform_import/platform_import_base.h"

#include <QPointer>
#include <QWidget>

// The desktop implementation: the window manager is the application's main window. Start-up
// registers it as the PlatformImportBase on desktop systems.
class PlatformImportDesktop : public PlatformImportBase {
public:
    QCoro::Task<bool> initWindowManager() override;
    void setWindowTitle(const QString& title) override;
    QCoro::Task<bool> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<bool> isAlwaysOnTop() override;

    // The main window the engine created; a title set before it exists is applied then.
    void setMainWindow(QWidget* window);
    // The attached main window, else the first top-level window of the application; may be null.
    QWidget* mainWindow() const;

private:
    QPointer<QWidget> _window;
    QString _pendingTitle;
    bool _showWhenReady = false;
};
