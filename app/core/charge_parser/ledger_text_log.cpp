/*
 * Passes a line to the debug log only while the filter lets all levels through.
 */
#include "app/core/charge_parser/ledger_text_log.h"

#include "common/utils/logger/filtered_logger.h"
#include "common/utils/logger/log.h"

void logLedgerText(const QString& line) {
    if (Filter::passAllLevels()) {
        Log::d(line);
    }
}
