/*
 * Stands in for the permission service in tests: a call is first recorded in a public member, then
 * answered from values the test set beforehand. The coroutines await nothing, so no event loop is
 * needed to finish them.
 */
#pragma once

#include "common/utils/permission/permission_backend.h"

#include <QStringList>

#include <map>
#include <stdexcept>
#include <vector>

// A permission service that answers from a table and records what it was asked.
class FakePermissionBackend : public PermissionBackend {
public:
    std::map<PermissionKind, PermissionStatus> answers;
    bool throwOnRequest = false;
    bool goToSettings = false;

    std::vector<PermissionKind> requested;
    std::vector<PermissionKind> queried;
    QStringList dialogs;  // "text|cancel|go"
    int settingsOpened = 0;

    QCoro::Task<PermissionStatus> request(PermissionKind kind) override {
        requested.push_back(kind);
        if (throwOnRequest) {
            // The kind is already recorded by now, and the exception reaches the caller when it
            // awaits the task, not at the call itself.
            throw std::runtime_error("permission service failed");
        }
        co_return answer(kind);
    }
    QCoro::Task<PermissionStatus> status(PermissionKind kind) override {
        queried.push_back(kind);
        co_return answer(kind);
    }
    QCoro::Task<bool> openAppSettings() override {
        ++settingsOpened;
        co_return true;
    }
    QCoro::Task<bool> showDeniedDialog(QString text, QString cancelText, QString goText) override {
        dialogs << text + "|" + cancelText + "|" + goText;
        co_return goToSettings;
    }

private:
    PermissionStatus answer(PermissionKind kind) const {
        const auto it = answers.find(kind);
        // An unlisted kind counts as granted, so a test need only list other answers.
        return it == answers.end() ? PermissionStatus::granted : it->second;
    }
};
