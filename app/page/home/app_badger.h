#pragma once

#include <QtGlobal>

// The platform's badge on the application icon. Phones have one; the desktop registers none and the
// home screen never asks it there.
class AppBadgeService {
public:
    virtual ~AppBadgeService() = default;
    virtual bool isSupported() = 0;
    // Throws when the platform refuses.
    virtual void updateBadgeCount(int count) = 0;
    virtual void removeBadge() = 0;
};

// Keeps the application icon's badge equal to the number of ledgers with new messages, asking the
// platform only when the number changed.
class AppBadger {
public:
    static constexpr int kUnset = -999;

    static AppBadger& instance();

    // Sets or removes the badge through the registered service; a failure is logged and leaves the
    // last count, so the next call tries again.
    void updateAppBadgerCount(int count);

private:
    int _last = kUnset;
};
