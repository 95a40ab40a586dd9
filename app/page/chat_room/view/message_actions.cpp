/*
 * Turns an operation picked for a chat message into its effect: resend, copy, open a charge or
 * member screen, delete, recall or fill the input bar. onMessageItemActionEvent is a coroutine
 * whose switch mostly answers at once; it awaits the delete dialog, while a resend or recall is
 * started and left to run. Charge and member screens are reached through callbacks looked up in
 * the service registry, and openRoomRoute opens a screen by its route name.
 */
#include "app/page/chat_room/view/message_actions.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/charge/delete/charge_delete_dialog.h"
#include "app/page/chat_room/view/chat_input_port.h"
#include "app/page/chat_room/view/message_routes.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

namespace {

// The recall from the message's menu, started without awaiting: a failure is told once, in the
// call's own words or, for a call that failed without any (a connection that timed out during a
// network cut, an answer that was no envelope), as the delete tells it. Without those words the
// overlay went and the message stayed as it was, with nothing said.
QCoro::Task<void> messageActionsRecall(std::shared_ptr<ChatRoomController> roomController, ChatMessageItem message) {
    // Both parameters were taken by value, so the coroutine frame owns them: nobody awaits this
    // task, and the caller's locals may be gone before the answer comes.
    const MessageChangeResult recalled = co_await LoadingIndicator::during(roomController->doRecall(std::move(message)));
    tellMessageChangeFailure(recalled, S::current()->operationFailed());
}

}  // namespace

// Looked up on each call instead of being kept, and null while nothing is registered, which
// routeOrLog tests for.
const MessageRoutes* MessageRoutes::current() {
    return ServiceRegistry::instance().find<MessageRoutes>();
}

void openRoomRoute(const QString& name, RouteParameters parameters, QVariant arguments) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        Log::w(QStringLiteral("chat room: no route table for %1").arg(name));
        return;
    }
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    options.arguments = std::move(arguments);
    // The navigation is started under the route's name for the guard; the caller gets neither a
    // result nor an error back.
    startGuarded(routes->toNamed(name, std::move(options)), name);
}

namespace {

// The type alone is not enough: a message typed as a charge may carry no charge item, and the
// charge screens open only when both hold.
bool isCharge(const ChatMessageItem& message) {
    return message.messageType() == ChatMessageType::charge && message.chargeItem().has_value();
}

// Runs `go` before returning, so the lambdas passed to it may capture locals by reference. A
// callback left unset in a registered table is not logged here: callers test it themselves,
// because calling an empty std::function throws.
void routeOrLog(const char* what, const std::function<void(const MessageRoutes&)>& go) {
    if (const MessageRoutes* routes = MessageRoutes::current()) {
        go(*routes);
        return;
    }
    Log::w(QStringLiteral("message action %1: no routes registered").arg(QLatin1String(what)));
}

}  // namespace

QCoro::Task<bool> onMessageItemActionEvent(ChatMessageItem message, OperationEnum action,
                                           std::shared_ptr<ChatRoom> room, bool fromChatRoom,
                                           std::shared_ptr<ChatInputPort> inputBar,
                                           std::shared_ptr<ChatRoomController> roomController) {
    // Comes before the switch, so it also happens for an action that then returns false, and
    // before setEditText or setCharge fill the bar.
    if (inputBar) {
        inputBar->setIdle();
    }
    Log::d(QString::fromLatin1("onMessageItemActionEvent: %1").arg(enumName(action)));
    // Only the copy branch reads `room`; a resend uses the controller's own room even when another
    // one was passed in.
    if (!room && roomController) {
        room = roomController->room();
    }
    switch (action) {
        case OperationEnum::retry:
            if (message.sendStatus() != ChatSendStatus::error) {
                co_return false;
            }
            if (roomController) {
                // The send is not awaited: true says that the message qualified for a resend, not
                // that it arrived.
                startSend(roomController->operations().sending.send(roomController->room(), message));
            }
            co_return true;
        case OperationEnum::copy: {
            // Without a controller the members are nullopt and not an empty list, which keeps "not
            // known" apart from "none".
            const std::optional<QList<ChatMember>> members =
                roomController ? std::optional(roomController->chatMembers()) : std::nullopt;
            if (ClipboardUtil::setText(ChatMessageItemExtension::toText(message, room.get(), members))) {
                ToastUtils::toast(S::current()->copyToClipboard());
            } else {
                ToastUtils::error(S::current()->copyToClipboardFailed());
            }
            co_return true;
        }
        case OperationEnum::edit:
            if (!isCharge(message)) {
                co_return false;
            }
            // The editor refuses a charge the user may not change, and says so.
            routeOrLog("edit", [&](const MessageRoutes& routes) {
                if (routes.chargeEditor) {
                    routes.chargeEditor(message, fromChatRoom);
                }
            });
            // True says that the message was a charge; it is also returned when no table or no
            // editor callback was found.
            co_return true;
        case OperationEnum::view:
        case OperationEnum::viewBottom:
            if (!isCharge(message)) {
                co_return false;
            }
            routeOrLog("view", [&](const MessageRoutes& routes) {
                // Both operands are lvalues of one type, so `open` refers to the table's own
                // callback and copies nothing.
                const auto& open = action == OperationEnum::view ? routes.chargeDetail : routes.chargeDetailSheet;
                if (open) {
                    open(message);
                }
            });
            co_return true;
        // The only branch that awaits its work, so the dialog's answer becomes the result. The
        // message may be moved because nothing reads it afterwards.
        case OperationEnum::delete_:
            // The delete sheet's rule holds for everyone, the ledger's managers included: it refuses
            // another member's message where the ledger forbids touching them, and says so.
            co_return co_await showChargeDeleteDialog(nullptr, std::move(message), roomController);
        case OperationEnum::recall:
            if (roomController) {
                // The task gets its own shared pointer, which keeps the controller alive until the
                // recall has ended.
                startGuarded(messageActionsRecall(roomController, message), QString::fromLatin1("recall"));
            }
            co_return true;
        case OperationEnum::editRecalled:
            if (inputBar) {
                inputBar->setEditText(message.text().value_or(QString()));
            }
            co_return true;
        case OperationEnum::clickMemeber: {
            const auto& creator = message.creator();
            if (creator && creator->memberId()) {
                const qint64 memberId = *creator->memberId();
                routeOrLog("member", [memberId](const MessageRoutes& routes) {
                    if (routes.memberView) {
                        routes.memberView(memberId);
                    }
                });
            }
            co_return true;
        }
        case OperationEnum::textToCharge: {
            const std::optional<ChatMessageChargeItem> charge =
                roomController ? roomController->textToCharge(message.text(), false) : std::nullopt;
            if (inputBar) {
                // Called even when no charge came out of the text or there is no controller; the
                // bar is then handed nullopt.
                inputBar->setCharge(charge);
            }
            co_return true;
        }
        default:
            co_return false;
    }
}
