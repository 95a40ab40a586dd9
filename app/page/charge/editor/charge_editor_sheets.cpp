/*
 * Opens the charge editing page as a bottom dialog, either on an existing charge message or on a
 * newly built one, and hands the page's answer back as a typed optional. Both entry points end in
 * openChargeEditPage(). Only the edit path checks permission first, and it settles a refusal with
 * a toast before any dialog opens.
 */
#include "app/page/charge/editor/charge_editor_sheets.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/charge/editor/charge_edit_page.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/toast/toast_utils.h"

namespace {

// Taking args by value keeps them in the coroutine frame until they move into the builder lambda,
// so nothing here refers back to the caller's objects.
QCoro::Task<std::optional<OperationValue<bool>>> openChargeEditPage(ChargeEditPage::Args args) {
    BottomDialogOptions options;
    options.initialRateSize = 1.0;
    options.name = QStringLiteral("ChargeEditPage");
    const QVariant result = co_await showBottomDialog(
        [args = std::move(args)](const DialogContext& context) -> QWidget* {
            return new ChargeEditPage(args, context.closer);
        },
        std::move(options));
    co_return operationValueOf<bool>(result);
}

}  // namespace

QString chargeEditRefusedText() {
    return S::current()->chargeEditRefused();
}

QCoro::Task<std::optional<OperationValue<bool>>> showChargeEditorDialog(AppContext services, ChatMessageItem message,
                                                                        bool fromChatRoom) {
    // Another member's charge is editable as the ledger's listed room allows.
    const std::shared_ptr<ChatRoom> room =
        services.chat != nullptr ? listedOnly(services.chat->roomDirectory().find(message.familyId())) : nullptr;
    if (!ChatMessageItemExtension::canEditOrDeleteCharge(message, room.get()) || !message.familyId()) {
        ToastUtils::error(chargeEditRefusedText());
        // A refusal still carries a value, so the caller can tell it from the empty optional of a
        // dismissed sheet.
        co_return OperationValue<bool>{OperationEnum::none, std::nullopt};
    }
    // Copied out before the message is moved into the args; the check above has already turned
    // away a message without a family id.
    const qint64 familyId = *message.familyId();
    co_return co_await openChargeEditPage(ChargeEditPage::Args{
        .services = services, .familyId = familyId, .message = std::move(message), .isEdit = true, .fromChatRoom = fromChatRoom});
}

QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(AppContext services,
                                                                     std::optional<ChatMessageChargeItem> charge,
                                                                     qint64 familyId, QString guid) {
    ChatMessageItemValues values;
    values.messageType = ChatMessageType::charge;
    // An empty charge is passed on as it is; nothing here fills in a blank one.
    values.chargeItem = std::move(charge);
    values.isSender = true;
    co_return co_await openChargeEditPage(ChargeEditPage::Args{.services = services,
                                                               .familyId = familyId,
                                                               .message = ChatMessageItemExtension::create(familyId, guid, values),
                                                               .isEdit = false,
                                                               .fromChatRoom = false});
}
