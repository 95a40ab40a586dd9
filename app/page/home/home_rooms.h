#pragma once

#include <QtGlobal>

class QWidget;

// Opens the room of ledger `familyId` the way the home screen shows rooms. In the narrow layout the
// room is a page of its own: pushed, or put in place of the page on top when `replaceTop`. In the wide
// layout it opens beside the ledger list, which shows it chosen, on the home tab; with `replaceTop`
// every page above home goes. `context` is a widget of the window.
void openLedgerRoom(qint64 familyId, QWidget* context, bool replaceTop);
