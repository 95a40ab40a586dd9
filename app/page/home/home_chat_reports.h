#pragma once

class ChatController;
class QObject;

// What the chat does on its own and the user is told of, whatever screen is above the home page: a
// pushed message refused because its ledger or sender is not known ("未找到的帐本或成员"), once per
// event. The home page, which lives for the session, follows it for its own life (`context`).
void followChatReports(ChatController& chat, QObject* context);
