#pragma once

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/input/chat_input_state_data.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatRoomController;
class ChatRoomViewConfig;

// What the chat room, its rows and the message actions need of one ledger's input bar controller.
// The charge entry's controller answers it; the room holds one per open ledger.
class ChatInputPort {
public:
    virtual ~ChatInputPort() = default;

    // The bar's state as the room saves it for the ledger; none before it has one.
    virtual std::optional<ChatInputStateData> inputStateData() const = 0;
    bool inputBarIdle() const {
        const auto state = inputStateData();
        return !state || state->inputBarKind() == ChatInputBarKind::idle;
    }
    virtual void setIdle() = 0;
    // Opens the charge panel, prefilled from `charge` when one is given.
    virtual void setCharge(std::optional<ChatMessageChargeItem> charge) = 0;
    // Puts a text back into the input field.
    virtual void setEditText(const QString& text) = 0;
    // Stops the message list's scrolling before the panel opens.
    virtual void stopRoomScrolling() = 0;
    // From the start of a charge submission until shortly after its end.
    virtual bool isSubmitting() const = 0;
    // Ends the controller's subscriptions; it reports nothing afterwards.
    virtual void dispose() = 0;
};

// What the room gives the input bar of one ledger: the ledger's room controller (where charges and
// texts go and the bar's state is saved, so a late report of a replaced bar stays that ledger's),
// where a recognised sentence goes, and how the bar asks the room to rebuild.
struct ChatRoomInputHandlers {
    std::shared_ptr<ChatRoomController> room;
    std::function<QCoro::Task<bool>(QString text)> onSubmitSpeech;
    std::function<void()> onSetState;
};

// One ledger's input bar: its controller and its widget (the room places the widget under the list
// and deletes it when another ledger opens).
struct ChatRoomInputBar {
    std::shared_ptr<ChatInputPort> controller;
    QWidget* widget = nullptr;
};

// Makes the input bar of a ledger from its id, its saved state and the room's handlers. The charge
// entry registers one in the ServiceRegistry; without it the room shows no input bar.
struct ChatRoomInputBars {
    std::function<ChatRoomInputBar(qint64 familyId, std::optional<ChatInputStateData> saved,
                                   const ChatRoomViewConfig& config, ChatRoomInputHandlers handlers)>
        make;
};
