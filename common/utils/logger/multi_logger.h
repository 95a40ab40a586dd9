#pragma once

#include "common/utils/logger/log.h"

#include <memory>
#include <vector>

// Forwards every line to each of its loggers, in list order.
class MultiLogger : public AbstractLogger {
public:
    explicit MultiLogger(std::vector<std::shared_ptr<AbstractLogger>> loggers);

    void d(const QString& text) override;
    void w(const QString& text) override;
    void e(const QString& text) override;

    const std::vector<std::shared_ptr<AbstractLogger>>& loggers() const { return _loggers; }

private:
    std::vector<std::shared_ptr<AbstractLogger>> _loggers;
};

// Registers the console and the file logger, both filtered by `noLogsInProduction`, as the logger
// of `Log`; replaces any earlier logger.
void initLogger();
