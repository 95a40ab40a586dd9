#pragma once

#include "common/utils/logger/log.h"

#include <functional>
#include <memory>

// Forwards to the wrapped logger only the levels the filter lets through.
class FilteredLogger : public AbstractLogger {
public:
    using LevelFilter = std::function<bool(LogLevel)>;

    FilteredLogger(std::shared_ptr<AbstractLogger> logger, LevelFilter filter);

    void d(const QString& text) override;
    void w(const QString& text) override;
    void e(const QString& text) override;

private:
    std::shared_ptr<AbstractLogger> _logger;
    LevelFilter _filter;
};

class Filter {
public:
    static std::shared_ptr<FilteredLogger> makeFiltered(std::shared_ptr<AbstractLogger> logger,
                                                        FilteredLogger::LevelFilter filter);

    // Whether `noLogsInProduction` passes every level. Off by default, so a build that never says
    // otherwise logs errors only; FlavorConfigUtil::config() turns it on in develop builds.
    static void setPassAllLevels(bool passAll);
    static bool passAllLevels();
};

// The filter of the console and file loggers: errors always; debug and warning lines only when
// `Filter::passAllLevels()` (develop builds). The product build therefore logs errors only.
bool noLogsInProduction(LogLevel level);
