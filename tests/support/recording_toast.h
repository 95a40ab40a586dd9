#pragma once

#include "common/utils/toast/toast_utils.h"

#include <QString>

#include <memory>
#include <vector>

// Records every toast instead of showing it; installed for its lifetime.
class RecordingToast : public ToastPresenter {
public:
    struct Shown {
        QString text;
        ToastKind kind;
        int milliseconds;
    };

    static std::shared_ptr<RecordingToast> install() {
        auto recorder = std::make_shared<RecordingToast>();
        ToastUtils::setPresenter(recorder);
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
