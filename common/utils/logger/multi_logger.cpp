/*
 * Fans log calls out to a list of loggers and installs such a fan-out as the application's logger.
 * The three level methods walk the list one after another on the calling thread, so a slow logger
 * delays the rest. Entries are called unchecked and must not be null; an empty list drops the
 * text.
 */
#include "common/utils/logger/multi_logger.h"

#include "common/utils/logger/console_logger.h"
#include "common/utils/logger/file_logger.h"
#include "common/utils/logger/filtered_logger.h"
#include "common/utils/runtime/service_registry.h"

MultiLogger::MultiLogger(std::vector<std::shared_ptr<AbstractLogger>> loggers) : _loggers(std::move(loggers)) {}

void MultiLogger::d(const QString& text) {
    for (const auto& logger : _loggers) {
        logger->d(text);
    }
}

void MultiLogger::w(const QString& text) {
    for (const auto& logger : _loggers) {
        logger->w(text);
    }
}

void MultiLogger::e(const QString& text) {
    for (const auto& logger : _loggers) {
        logger->e(text);
    }
}

void initLogger() {
    ServiceRegistry::instance().put<AbstractLogger>(
        std::make_shared<MultiLogger>(std::vector<std::shared_ptr<AbstractLogger>>{
            Filter::makeFiltered(ConsoleLogger::create(), noLogsInProduction),
            Filter::makeFiltered(FileLogger::instance(), noLogsInProduction),
        }));
}
