#pragma once

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A logger that keeps every line it is given, with its level.
class RecordingLogger : public AbstractLogger {
public:
    struct Line {
        LogLevel level;
        QString text;
    };

    void d(const QString& text) override { lines.push_back({LogLevel::debug, text}); }
    void w(const QString& text) override { lines.push_back({LogLevel::warning, text}); }
    void e(const QString& text) override { lines.push_back({LogLevel::error, text}); }

    QStringList texts(std::optional<LogLevel> level = std::nullopt) const {
        QStringList out;
        for (const Line& line : lines) {
            if (!level || line.level == *level) {
                out << line.text;
            }
        }
        return out;
    }

    std::vector<Line> lines;
};

// The logging of one scope: the ring of recent lines starts empty and keeps every level (or only
// errors, as in a product run), and the registered logger is `logger` (none when null). Both the
// keep-all setting and the logger before the scope come back at its end.
class LogScope {
public:
    explicit LogScope(bool keepAll = true, std::shared_ptr<AbstractLogger> logger = nullptr)
        : _keepAllBefore(Log::keepAll()), _logger(std::move(logger)) {
        Log::setKeepAll(keepAll);
        Log::clearLogs();
    }
    ~LogScope() { Log::setKeepAll(_keepAllBefore); }
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

    // The ring's lines, oldest first.
    static QStringList lines() { return Log::lastLogs().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

private:
    bool _keepAllBefore;
    ScopedService<AbstractLogger> _logger;
};
