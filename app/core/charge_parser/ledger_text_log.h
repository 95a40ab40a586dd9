#pragma once

#include <QString>

// Ledger content (typed sentences, spoken text, keypad expressions) is written to the debug log of
// develop builds only: a product build neither prints it nor keeps it among the recent lines.
void logLedgerText(const QString& line);
