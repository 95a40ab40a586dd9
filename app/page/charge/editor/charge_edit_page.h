#pragma once

#include "app/core/init/app_context.h"
#include "app/core/controller/chat_results.h"
#include "app/core/controller/message_posting.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "common/ui/dialog/dialog_route.h"
#include "common/utils/runtime/lifetime.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatChargePanel;
class ChatInputBarController;
class ChatController;
class ChatRoomController;

// The content of the charge editor sheet: the chat room's charge panel around a controller of its
// own, prefilled from one charge. Editing changes a posted charge; adding sends a prepared charge as
// a new message with the message's guid. What the user changes here never reaches the chat room's
// own input bar. The page closes its sheet with submit once the change was taken, and with cancel
// from the tap area above the panel (phone layout only).
class ChargeEditPage : public QWidget, public MessagePosting {
    Q_OBJECT
public:
    // Made with every field given (a message has no empty form).
    struct Args {
        // What the editor works with: the chat holds the room the change goes through (taken or made
        // there); the panel's parts use the rest.
        AppContext services;
        qint64 familyId = 0;
        ChatMessageItem message;
        // True for a posted charge, false for a prepared one to add.
        bool isEdit = true;
        // Started in the chat room: the change is shown at once and queued.
        bool fromChatRoom = false;
    };

    explicit ChargeEditPage(Args args, DialogCloser closer = {}, QWidget* parent = nullptr);
    ~ChargeEditPage() override;

    // The entry the panel opens with: the stored charge in the currency it was typed in, its open
    // options (followed by the room's own, each once), a custom time when editing and now when adding.
    static ChatInputStateData initialInputState(const ChatMessageChargeItem& charge, bool isEdit,
                                                const std::optional<ChatInputStateData>& roomState);

    qint64 familyId() const { return _args.familyId; }
    const ChatMessageItem& message() const { return _args.message; }
    bool isEdit() const { return _args.isEdit; }
    ChatInputBarController& controller() const { return *_controller; }
    ChatChargePanel* panel() const { return _panel; }
    // Null outside the phone layout.
    QWidget* tapArea() const { return _tapArea; }
    // The latest state the controller reported.
    const ChatInputStateData& inputStateData() const { return *_inputStateData; }

    // The controller's hand-over of a finished charge; taken, or why not. The sheet has no text input:
    // a text alone is no charge.
    QCoro::Task<ChatSendResult> doSendMessage(std::optional<ChatMessageChargeItem> chargeItem, QString text) override;
    void cancelBack();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Closed once the controller's submission has run to its end.
    void _submitBack();

    Args _args;
    DialogCloser _closer;
    std::shared_ptr<ChatRoomController> _roomController;
    // Always set once constructed (a state has no empty form).
    std::optional<ChatInputStateData> _inputStateData;
    std::unique_ptr<ChatInputBarController> _controller;
    ChatChargePanel* _panel = nullptr;
    QWidget* _tapArea = nullptr;
    Lifetime _life;
};
