/*
 * Passes each line with its level to a printer function; create() supplies one that writes to
 * stderr through spdlog.
 */
#include "common/utils/logger/console_logger.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

ConsoleLogger::ConsoleLogger(Printer printer) : _printer(std::move(printer)) {}

std::shared_ptr<ConsoleLogger> ConsoleLogger::create() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto console = std::make_shared<spdlog::logger>("console", std::move(sink));
    console->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%L%$ %v");
    // spdlog starts at the info level, which would drop debug lines.
    console->set_level(spdlog::level::debug);
    console->flush_on(spdlog::level::debug);
    // The lambda's copy of the shared pointer keeps the spdlog logger alive as long as the
    // printer.
    return std::make_shared<ConsoleLogger>([console](LogLevel level, const QString& line) {
        const QByteArray utf8 = line.toUtf8();
        // The view does not own its bytes, so utf8 must live until the call below returns. Passed
        // as a lone argument, the text is not taken as a format string, and braces in it print as
        // they are.
        const spdlog::string_view_t text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        switch (level) {
        case LogLevel::debug:
            console->debug(text);
            break;
        case LogLevel::warning:
            console->warn(text);
            break;
        case LogLevel::error:
            console->error(text);
            break;
        }
    });
}

void ConsoleLogger::d(const QString& text) {
    _printer(LogLevel::debug, text);
}

void ConsoleLogger::w(const QString& text) {
    _printer(LogLevel::warning, text);
}

void ConsoleLogger::e(const QString& text) {
    _printer(LogLevel::error, text);
}
