#pragma once

class QString;
class QWidget;

// Fills `page` with its app bar titled `title` over the empty view: a statistics-type screen of a
// ledger this client does not know has no controller and nothing to show.
void fillUnknownLedgerView(QWidget* page, const QString& title);
