/*
 * Puts a level test in front of another logger: each call asks the filter first and forwards the
 * text unchanged, or drops it.
 */
#include "common/utils/logger/filtered_logger.h"

#include <atomic>

namespace {
// Atomic, so one thread may switch it while others are logging.
std::atomic<bool> passAll{false};
}

FilteredLogger::FilteredLogger(std::shared_ptr<AbstractLogger> logger, LevelFilter filter)
    : _logger(std::move(logger)), _filter(std::move(filter)) {}

void FilteredLogger::d(const QString& text) {
    if (_filter(LogLevel::debug)) {
        _logger->d(text);
    }
}

void FilteredLogger::w(const QString& text) {
    if (_filter(LogLevel::warning)) {
        _logger->w(text);
    }
}

void FilteredLogger::e(const QString& text) {
    if (_filter(LogLevel::error)) {
        _logger->e(text);
    }
}

std::shared_ptr<FilteredLogger> Filter::makeFiltered(std::shared_ptr<AbstractLogger> logger,
                                                     FilteredLogger::LevelFilter filter) {
    return std::make_shared<FilteredLogger>(std::move(logger), std::move(filter));
}

void Filter::setPassAllLevels(bool value) {
    passAll = value;
}

bool Filter::passAllLevels() {
    return passAll;
}

// Reads the switch at every line, so loggers built earlier follow a change at once. With it off, a
// warning is dropped and an error passes.
bool noLogsInProduction(LogLevel level) {
    return level == LogLevel::error || passAll;
}
