/*
 * Sends each line two ways: into a short in-memory ring and on to the registered logger. The ring
 * comes first, so lines it accepts are kept even while no logger is registered.
 */
#include "common/utils/logger/log.h"

#include "common/utils/runtime/service_registry.h"

#include <QStringList>

#include <deque>

namespace {
struct LogState {
    std::deque<QString> ring;
    qint64 sequence = 0;
    bool keepAll = false;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr std::size_t ringSize = 50;
}  // namespace

void Log::pushLast(const QString& line, bool force) {
    auto& s = state();
    // A line refused here takes no sequence number, so the numbers count kept lines only.
    if (!s.keepAll && !force) {
        return;
    }
    // Making room before adding holds the ring at its limit: after 51 kept lines it runs from [2]
    // to [51].
    if (s.ring.size() >= ringSize) {
        s.ring.pop_front();
    }
    ++s.sequence;
    // The line is filled in last, so a "%1" inside it is not taken for a placeholder.
    s.ring.push_back(QStringLiteral("[%1] %2").arg(s.sequence).arg(line));
}

void Log::d(const QString& text) {
    pushLast(QStringLiteral("d: ") + text);
    if (auto l = Log::logger()) {
        l->d(text);
    }
}

void Log::w(const QString& text) {
    pushLast(QStringLiteral("w: ") + text);
    if (auto l = Log::logger()) {
        l->w(text);
    }
}

void Log::e(const QString& text) {
    pushLast(QStringLiteral("e: ") + text, true);
    if (auto l = Log::logger()) {
        l->e(text);
    }
}

void Log::e(const std::exception& error) {
    e(QString::fromUtf8(error.what()));
}

QString Log::lastLogs() {
    QStringList lines(state().ring.begin(), state().ring.end());
    return lines.join(QStringLiteral("\r\n"));
}

void Log::clearLogs() {
    state().ring.clear();
}

void Log::setKeepAll(bool keepAll) {
    state().keepAll = keepAll;
}

bool Log::keepAll() {
    return state().keepAll;
}

std::shared_ptr<AbstractLogger> Log::logger() {
    // Looked up anew for each line, so a logger registered later receives the lines from then on.
    return ServiceRegistry::instance().findShared<AbstractLogger>();
}
