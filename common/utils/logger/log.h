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

// The logging facade every part of the application writes through. Every line is kept in a ring of
// the 50 most recent lines ("[<sequence>] d: text"; debug and warning lines only once keep-all is
// on) and passed to the AbstractLogger registered in the ServiceRegistry: from start-up on,
// `initLogger` (multi_logger.h) registers the console and the log file behind the level filter.
class Log {
public:
    static void d(const QString& text);
    static void w(const QString& text);
    static void e(const QString& text);
    static void e(const std::exception& error);

    // Keeps a line in the ring of recent lines (errors always, other levels only when keep-all is on).
    static void pushLast(const QString& line, bool force = false);
    // The ring's lines, oldest first, joined by "\r\n".
    static QString lastLogs();
    // Empties the ring; the sequence number goes on.
    static void clearLogs();
    static void setKeepAll(bool keepAll);
    static bool keepAll();

    // The registered logger; empty before start-up registers one.
    static std::shared_ptr<AbstractLogger> logger();
};
