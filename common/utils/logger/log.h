#pragma once

#include <QString>

#include <exception>
#include <memory>

enum class LogLevel { debug = 0, warning = 1, error = 2 };

class AbstractLogger {
public:
    virtual ~AbstractLogger() = default;
    virtual void d(const QString& text) = 0;
    virtual void w(const QString& text) = 0;
    virtual void e(const QString& text) = 0;
};

// The logging facade every part of the application writes through.
class Log {
public:
    static void d(const QString& text);
    static void w(const QString& text);
    static void e(const QString& text);
    static void e(const std::exception& error);

    // Keeps a line in the ring of recent lines (errors always, other levels only when keep-all is on).
    static void pushLast(const QString& line, bool force = false);
    static QString lastLogs();
    static void clearLogs();
    static void setKeepAll(bool keepAll);
    static bool keepAll();

    // The logger slot filled by initLogger at start-up; empty before.
    static void setLogger(std::shared_ptr<AbstractLogger> logger);
    static std::shared_ptr<AbstractLogger> logger();
};
