#pragma once

#include "common/utils/media/file_dialogs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Answers the open and save dialogs from the test's script and records what they were asked.
class FakeFileDialogs : public FileDialogs {
public:
    QStringList getOpenFileNames(const QString&, const QString& filter, bool) override {
        openFilters.push_back(filter);
        return pickAnswer;
    }

    QString getSaveFileName(const QString&, const QString& suggestedPath, const QString&) override {
        saveSuggestions.push_back(suggestedPath);
        return saveAnswer;
    }

    QStringList pickAnswer;
    QString saveAnswer;  // empty: the user cancels
    std::vector<QString> openFilters;
    std::vector<QString> saveSuggestions;
};
