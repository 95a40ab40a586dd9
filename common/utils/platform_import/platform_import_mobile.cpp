/*
 * Answers false to every window manager request at once and ignores the title; file operations
 * stay the base class's.
 */
#include "common/utils/platform_import/platform_import_mobile.h"

QCoro::Task<bool> PlatformImportMobile::initWindowManager() {
    co_return false;
}

void PlatformImportMobile::setWindowTitle(const QString&) {}

QCoro::Task<bool> PlatformImportMobile::setAlwaysOnTop(bool) {
    co_return false;
}

QCoro::Task<bool> PlatformImportMobile::isAlwaysOnTop() {
    co_return false;
}
