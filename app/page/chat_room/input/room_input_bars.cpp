/*
 * Connects the chat room to the input bar of each ledger. For each bar it builds a controller from
 * the room's handlers, wraps it in a port through which the room drives it, and creates the widget
 * on top. The room and the widget share ownership of the port, so the controller lives until both
 * have let go.
 */
#include "app/page/chat_room/input/room_input_bars.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "common/utils/runtime/guarded_task.h"

#include <functional>

namespace {

// The room's view of one ledger's input bar controller.
class RoomInputPort : public ChatInputPort {
public:
    explicit RoomInputPort(std::unique_ptr<ChatInputBarController> controller) : _controller(std::move(controller)) {}

    ChatInputBarController& controller() const { return *_controller; }

    std::optional<ChatInputStateData> inputStateData() const override { return _controller->state(); }
    void setIdle() override { _controller->setIdle(); }
    void setCharge(std::optional<ChatMessageChargeItem> charge) override { _controller->setCharge(charge); }
    void setEditText(const QString& text) override { _controller->setEditText(text); }
    // The room's list stops on its own before the panel opens; the bar has nothing to stop.
    void stopRoomScrolling() override {}
    bool isSubmitting() const override { return _controller->isSubmitting(); }
    void dispose() override { _controller->dispose(); }

private:
    std::unique_ptr<ChatInputBarController> _controller;
};

// Keeps the controller alive for as long as its widget, whichever the room lets go of first.
class PortKeeper : public QObject {
public:
    PortKeeper(std::shared_ptr<RoomInputPort> port, QObject* parent) : QObject(parent), _port(std::move(port)) {}

private:
    std::shared_ptr<RoomInputPort> _port;
};

}  // namespace

std::unique_ptr<ChatInputBarController> makeRoomInputBarController(const AppContext& services, qint64 familyId,
                                                                   std::optional<ChatInputStateData> saved,
                                                                   ChatRoomInputHandlers handlers) {
    // The room is moved out of the handlers first, and the other handlers are moved into their
    // callbacks below, so `handlers` must not be read again afterwards.
    const std::shared_ptr<ChatRoomController> room = std::move(handlers.room);
    ChatInputBarCallbacks callbacks;
    if (room) {
        callbacks.posting = room;
        callbacks.onUpdateInputStateData = std::bind_front(&ChatRoom::setInputStateData, room->room());
    }
    callbacks.onSubmitSpeech = [speech = std::move(handlers.onSubmitSpeech)](QString text) {
        // Without a speech handler the spoken text is dropped.
        if (speech) {
            startGuarded(speech(std::move(text)), QStringLiteral("input bar speech"));
        }
    };
    ChatInputBarOptions options;
    options.services = services;
    options.onSetState = [setState = std::move(handlers.onSetState)](std::function<void()> change) {
        // The change runs before the room's own setState, so whatever the room rebuilds there
        // already sees the new state.
        if (change) {
            change();
        }
        if (setState) {
            setState();
        }
    };
    return std::make_unique<ChatInputBarController>(familyId, std::move(saved), std::move(callbacks),
                                                    std::move(options));
}

ChatRoomInputBars makeRoomInputBars(const AppContext& services) {
    ChatRoomInputBars bars;
    // Keeps only the address of the context and reads it at each call, so services filled in later
    // still reach bars made after that.
    bars.make = [services = &services](qint64 familyId, std::optional<ChatInputStateData> saved, const ChatRoomViewConfig&,
                                       ChatRoomInputHandlers handlers) {
        auto port = std::make_shared<RoomInputPort>(
            makeRoomInputBarController(*services, familyId, std::move(saved), std::move(handlers)));
        auto* widget = new ChatInputBar(port->controller());
        // The widget owns the keeper as its child. Children are deleted by the QObject base
        // destructor, after the bar's own destructor has run, so the controller is still there
        // while the bar cleans up.
        new PortKeeper(port, widget);
        return ChatRoomInputBar{port, widget};
    };
    return bars;
}
