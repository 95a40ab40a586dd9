#pragma once

#include <QWidget>

// What the window shows when start-up failed before the application's pages existed: a short
// message in the current language and the log file that holds the details, instead of a blank window.
class StartupErrorView : public QWidget {
    Q_OBJECT
public:
    explicit StartupErrorView(const QString& logFilePath, QWidget* parent = nullptr);

    QString message() const;
    const QString& logFilePath() const { return _logFilePath; }

private:
    QString _logFilePath;
};
