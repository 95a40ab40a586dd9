#pragma once

class QString;
class QVBoxLayout;
class QWidget;

// The frame the statistics-type screens of a ledger share (statistics, deleted items, export).

// Gives `page` the theme's white and answers its column, without margins or spacing.
QVBoxLayout* statisticsPageColumn(QWidget* page);

// Fills `page` with its app bar titled `title` over the empty view: a screen of a ledger this
// client does not know has no controller and nothing to show.
void fillUnknownLedgerView(QWidget* page, const QString& title);
