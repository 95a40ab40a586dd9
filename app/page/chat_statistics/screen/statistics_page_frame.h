#pragma once

class ChargeOverviewController;
class QString;
class QVBoxLayout;
class QWidget;

// The frame the statistics-type screens of a ledger share (statistics, deleted items, export).

// Gives `page` the theme's white and answers its column, without margins or spacing.
QVBoxLayout* statisticsPageColumn(QWidget* page);

// Fills `page` with its app bar titled `title` over the empty view: a screen of a ledger this
// client does not know has no controller and nothing to show.
void fillUnknownLedgerView(QWidget* page, const QString& title);

// Tells over `page` each time the totals of `controller`'s latest load fail: the network error, once
// per failed load (the other loads of the screen tell their failures in place).
void tellFailedTotals(QWidget* page, ChargeOverviewController* controller);
