#pragma once

#include "common/utils/platform_import/platform_import_base.h"

// The mobile implementation: no window manager; the window title is not shown there.
class PlatformImportMobile : public PlatformImportBase {
public:
    QCoro::Task<bool> initWindowManager() override;
    void setWindowTitle(const QString& title) override;
    QCoro::Task<bool> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<bool> isAlwaysOnTop() override;
};
