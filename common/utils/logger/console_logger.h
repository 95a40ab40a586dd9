#pragma once

#include "common/utils/logger/log.h"

#include <functional>
#include <memory>

// Prints each line on the console (stderr), with a time stamp and the level in front.
class ConsoleLogger : public AbstractLogger {
public:
    using Printer = std::function<void(LogLevel level, const QString& line)>;

    explicit ConsoleLogger(Printer printer);
    // A console logger printing through spdlog's coloured stderr sink.
    static std::shared_ptr<ConsoleLogger> create();

    void d(const QString& text) override;
    void w(const QString& text) override;
    void e(const QString& text) override;

private:
    Printer _printer;
};
