#pragma once

#include <QtGlobal>

#include <functional>

class AppMainTabStatus;
class QWidget;

// Opens the room of ledger `familyId` the way the home screen shows rooms. In the narrow layout the
// room is a page of its own: pushed, or put in place of the page on top when `replaceTop`. In the wide
// layout it opens beside the ledger list: `choose` makes it the ledger opened there, and the home tab
// shows (`tabs` tells the home screen); with `replaceTop` every page above home goes. `context` is a
// widget of the window.
void openLedgerRoom(qint64 familyId, QWidget* context, bool replaceTop, AppMainTabStatus* tabs,
                    const std::function<void(qint64)>& choose);
