#pragma once

class ChatController;
class FamilyController;
class QObject;

// What the ledgers' controller does on its own, whatever screen is above the home page: a failure
// nobody awaits (a reload after an operation, a refresh, an answer to an invitation) is told; a
// ledger lost is told by name (also one lost while the application was closed, once this follows)
// and sends the window home; invitations found by the chat or the start-up are asked about in the
// invitation dialog and the answers go to the controller. The home page, which lives for the
// session, follows it for its own life (`context`).
void followFamilyReports(FamilyController& families, ChatController* chat, QObject* context);
