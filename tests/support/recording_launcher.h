#pragma once

#include "common/ui/router/url_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QUrl>

#include <memory>
#include <vector>

// The system's URL opener, replaced for a test: records every address it is asked to open and
// answers as `accepts` (can it open) and `opens` (did it open) say.
class RecordingLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) override { return accepts; }
    bool launch(const QUrl& url, LaunchMode, const QString&) override {
        launched.push_back(url);
        return opens;
    }
    bool accepts = true;
    bool opens = true;
    std::vector<QUrl> launched;
};

// A recording launcher registered for one scope; the earlier launcher comes back after it.
struct ScopedRecordingLauncher {
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    ScopedService<UrlLauncher> scope{launcher};
    RecordingLauncher* operator->() const { return launcher.get(); }
};
