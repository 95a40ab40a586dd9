#pragma once

#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"

#include <QString>

#include <memory>
#include <vector>

// Records every toast instead of showing it.
class RecordingToast : public ToastPresenter {
public:
    struct Shown {
        QString text;
        ToastKind kind;
        int milliseconds;
    };

    // Registers a new recorder as the presenter until another replaces it. Prefer
    // ScopedRecordingToast, which puts the earlier presenter back at the end of its scope.
    static std::shared_ptr<RecordingToast> install() {
        auto recorder = std::make_shared<RecordingToast>();
        ServiceRegistry::instance().put<ToastPresenter>(recorder);
        return recorder;
    }

    void show(const QString& text, ToastKind kind, int milliseconds) override {
        shown.push_back({text, kind, milliseconds});
    }

    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& s : shown) {
            out.push_back(s.text);
        }
        return out;
    }

    std::vector<Shown> shown;
};

// A RecordingToast registered as the presenter for one scope (a test, a fixture); the presenter
// registered before comes back at its end. Use it like a pointer to the recorder.
class ScopedRecordingToast {
public:
    ScopedRecordingToast() : _recorder(std::make_shared<RecordingToast>()), _scope(_recorder) {}

    RecordingToast* operator->() const { return _recorder.get(); }
    RecordingToast& operator*() const { return *_recorder; }
    RecordingToast* get() const { return _recorder.get(); }

private:
    std::shared_ptr<RecordingToast> _recorder;
    ScopedService<ToastPresenter> _scope;
};
