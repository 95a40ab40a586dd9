#pragma once

#include "common/utils/media/file_dialogs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Answers the open and save dialogs from the test's script and records what they were asked.
class FakeFileDialogs : public FileDialogs {
public:
    QCoro::Task<QStringList> getOpenFileNames(QString, QString filter, bool) override {
        openFilters.push_back(filter);
        // A copy: GCC 12 moves from a member named in co_return.
        QStringList answer = pickAnswer;
        co_return answer;
    }

    QCoro::Task<QString> getSaveFileName(QString, QString suggestedPath, QString) override {
        saveSuggestions.push_back(suggestedPath);
        QString answer = saveAnswer;
        co_return answer;
    }

    QStringList pickAnswer;
    QString saveAnswer;  // empty: the user cancels
    std::vector<QString> openFilters;
    std::vector<QString> saveSuggestions;
};
