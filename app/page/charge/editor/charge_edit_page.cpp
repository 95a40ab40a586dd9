/*
 * Turns one charge into a filled-in charge panel and hands what the user makes of it to the chat's
 * send queue. The constructor merges the charge with the room's open options into one input state,
 * builds a controller on that state and then the panel on that controller. A finished charge comes
 * back through doSendMessage, which takes the queued path or waits for the server, and on success
 * closes the sheet in a later turn of the event loop. Destruction runs the other way round, panel
 * before controller.
 */
#include "app/page/charge/editor/charge_edit_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Appends `option` unless the list has it already: a second row of one option only takes a place
// the row count would give another.
void addEditorOption(std::vector<ChargePanelAboveOption>& options, ChargePanelAboveOption option) {
    // The search keeps the order of first insertion, so whoever adds an option first decides its
    // place.
    if (std::find(options.begin(), options.end(), option) == options.end()) {
        options.push_back(option);
    }
}

// Missing and empty text count the same, but text made of spaces alone still opens its row.
bool editorText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// The stored pictures the panel may keep: web addresses only, each with its thumbnail. A stored
// entry is never a file of this machine: the panel would read and upload it as a picked file.
struct EditorPictures {
    // Null means the charge stored no list; an empty list means it stored one of which nothing was
    // kept.
    std::optional<ImmutableList<QString>> images;
    // Next to a set images list, entry i belongs to picture i. The list may be shorter, and a null
    // entry marks a thumbnail that is missing or no web address.
    std::optional<ImmutableList<std::optional<QString>>> thumbs;
};

EditorPictures editorPictures(const ChatMessageChargeItem& charge) {
    if (!charge.chargeImages()) {
        return {std::nullopt, charge.chargeThumbImages()};
    }
    const ImmutableList<QString>& images = *charge.chargeImages();
    const auto thumbs = charge.chargeThumbImages().value_or(ImmutableList<std::optional<QString>>());
    std::vector<QString> keptImages;
    std::vector<std::optional<QString>> keptThumbs;
    // Both lists skip the same index, so the pairs stay together. With pictures a, b, c, where b
    // is a local file, and thumbnails ta, tb, tc, the result is a, c and ta, tc. With only ta and
    // tb stored it is a, c and ta.
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (!isHttpUri(images[i])) {
            Log::w(QStringLiteral("ChargeEditPage: a stored picture that is no web address is left out"));
            continue;
        }
        keptImages.push_back(images[i]);
        if (i < thumbs.size()) {
            const std::optional<QString>& thumb = thumbs[i];
            // A null takes the place of an unusable thumbnail; leaving the entry out would shift
            // the later thumbnails onto the wrong pictures.
            keptThumbs.push_back(thumb && isHttpUri(*thumb) ? thumb : std::nullopt);
        }
    }
    EditorPictures out;
    out.images = ImmutableList<QString>(std::move(keptImages));
    if (charge.chargeThumbImages()) {
        out.thumbs = ImmutableList<std::optional<QString>>(std::move(keptThumbs));
    }
    return out;
}

}  // namespace

ChatInputStateData ChargeEditPage::initialInputState(const ChatMessageChargeItem& charge, bool isEdit,
                                                     const std::optional<ChatInputStateData>& roomState) {
    const std::optional<ChargeCurrency>& foreign = charge.foreignCurrency();
    const std::optional<LocationResult>& location = charge.chargeLocation();
    // A location can be present and still hold no value; such a one opens no row.
    const bool located = location && LocationResultExtension::hasValue(*location);
    const EditorPictures pictures = editorPictures(charge);

    std::vector<ChargePanelAboveOption> options;
    if (charge.chargeMembers() && !charge.chargeMembers()->isEmpty()) {
        addEditorOption(options, ChargePanelAboveOption::member);
    }
    if (editorText(charge.chargeDesc())) {
        addEditorOption(options, ChargePanelAboveOption::desc);
    }
    if (editorText(charge.chargeShop())) {
        addEditorOption(options, ChargePanelAboveOption::shop);
    }
    if (editorText(charge.chargeProject())) {
        addEditorOption(options, ChargePanelAboveOption::project);
    }
    // Tests the filtered list, so a charge whose pictures were all left out opens no image row.
    if (pictures.images && !pictures.images->isEmpty()) {
        addEditorOption(options, ChargePanelAboveOption::image);
    }
    if (located) {
        addEditorOption(options, ChargePanelAboveOption::location);
    }
    if (foreign) {
        addEditorOption(options, ChargePanelAboveOption::currency);
    }
    if (charge.chargeCashier()) {
        addEditorOption(options, ChargePanelAboveOption::cashier);
    }
    // The room's options come last. A charge with a description and a shop, in a room with shop
    // and image open, gives desc, shop, image.
    if (roomState) {
        for (const ChargePanelAboveOption option : roomState->chargeActiveOptions()) {
            addEditorOption(options, option);
        }
    }

    return ChatInputStateData([&](ChatInputStateDataBuilder& b) {
        b.inputBarKind() = ChatInputBarKind::working;
        b.inputBarIdleKind() = ChatInputBarIdleKind::text;
        b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
        b.chargeKind() = charge.chargeKind();
        b.chargeCategoryName() = charge.categoryName();
        b.chargeCategoryKey() = charge.categoryKey();
        b.chargeCategoryIcon() = charge.categoryIconUrl();
        b.foreignCurrency() = foreign;
        // The panel shows what the user typed, in the currency chosen, not the converted amount.
        b.chargeMoney() = foreign ? foreign->money() : std::optional<Money>(charge.chargeMoney());
        b.chargeMoneyExpression() = foreign && foreign->equation() ? foreign->equation() : charge.chargeEquation();
        b.chargeActiveOptions() = ImmutableList<ChargePanelAboveOption>(std::move(options));
        b.chargeTimeKind() = isEdit ? ChargeTimeKind::custom : ChargeTimeKind::now;
        // Filled in for both time kinds, so the stored time is in the state even when the kind is
        // now.
        b.chargeTimeClientUTCCustom() = charge.chargeUTCTime().toUTC();
        b.chargeMembers() = charge.chargeMembers().value_or(ImmutableList<qint64>());
        b.chargeDescText() = charge.chargeDesc();
        b.chargeShop() = charge.chargeShop();
        b.chargeProject() = charge.chargeProject();
        b.chargeLocation() = location;
        // Three outcomes: null without a location, false for a location that holds no value, true
        // for one that does.
        b.chargeLocationEnabled() = location ? std::optional<bool>(located) : std::nullopt;
        b.chargeWeather() = charge.chargeWeather();
        b.chargeCashierId() = charge.chargeCashier();
        b.chargeImages() = pictures.images;
        b.chargeThumbImages() = pictures.thumbs;
    });
}

ChargeEditPage::ChargeEditPage(Args args, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _args(std::move(args)), _closer(std::move(closer)) {
    ChatController* chat = _args.services.chat;
    // Made when missing: a prepared charge from the statistics is sent through the ledger's room.
    _roomController = chat ? chat->getChatRoomController(_args.familyId) : nullptr;
    std::optional<ChatInputStateData> roomState;
    if (_roomController && _roomController->room()) {
        roomState = _roomController->room()->inputStateData();
    }
    // A message that carries no charge opens the panel on the default one.
    const ChatMessageChargeItem initValue = _args.message.chargeItem().value_or(defaultChatMessageChargeItem());
    _inputStateData = initialInputState(initValue, _args.isEdit, roomState);

    // The posting pointer has no control block and the state callback captures the bare page, so
    // neither keeps the page alive nor deletes it. This relies on the page owning the controller
    // that holds them.
    ChatInputBarCallbacks callbacks;
    // The page owns the controller: the bar's hold on the page is no owner.
    callbacks.posting = std::shared_ptr<MessagePosting>(std::shared_ptr<void>(), this);
    // The sheet has no text or speech input.
    callbacks.onSubmitSpeech = [](QString) {};
    // Kept here only: the room's saved input state stays as the room left it.
    callbacks.onUpdateInputStateData = [this](const ChatInputStateData& state) { _inputStateData = state; };
    ChatInputBarOptions options;
    options.services = _args.services;
    options.isEditMode = _args.isEdit;
    options.doClearAfterSubmit = false;
    _controller = std::make_unique<ChatInputBarController>(_args.familyId, *_inputStateData, std::move(callbacks),
                                                           std::move(options));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tap area takes all the stretch and the panel none, which leaves the panel at its own
    // height along the bottom edge.
    if (DeviceInfoUtil::instance().isMobileUIMode()) {
        // The empty space above the panel gives the sheet up.
        _tapArea = new TapArea(new QWidget, {.onTap = [this] { cancelBack(); }, .backdrop = true}, this);
        column->addWidget(_tapArea, 1);
    }
    _panel = new ChatChargePanel(*_controller, this);
    column->addWidget(_panel, 0, Qt::AlignBottom);
    // paintEvent looks the colours up each time, so a repaint is enough to follow a theme change.
    AppTheme::listen(this, [this] { update(); });
}

// Child widgets would otherwise be deleted in the QWidget destructor, which runs after this
// class's members, the controller among them, are already gone.
ChargeEditPage::~ChargeEditPage() {
    // The panel reads the controller while it goes.
    delete _panel;
    _panel = nullptr;
    if (_controller) {
        _controller->dispose();
    }
}

// The arguments are taken by value so that they live in the coroutine's frame across the waits.
// The page may be deleted during a wait, so code after one must check the life token before it
// touches a member.
QCoro::Task<ChatSendResult> ChargeEditPage::doSendMessage(std::optional<ChatMessageChargeItem> chargeItem,
                                                          QString text) {
    if (!chargeItem) {
        co_return ChatSendResult::failure({ChatSendError::notACharge, _args.familyId, _args.message.guid()});
    }
    ChatMessageChargeItem charge = *std::move(chargeItem);
    ChatController* chat = _args.services.chat;
    if (chat == nullptr) {
        Log::w(QStringLiteral("ChargeEditPage: no chat controller"));
        co_return ChatSendResult::failure({ChatSendError::noRoom, _args.familyId, _args.message.guid()});
    }
    // Taken before the first wait, while the page certainly exists.
    const LifeToken life = _life.token();
    ChatSendResult result = Done{};
    if (_args.fromChatRoom) {
        // This path shows no loading indicator and no toast; a failure only goes back to the
        // caller.
        result = co_await chat->sendQueue().queueUpdateCharge(std::move(charge), std::move(text), _args.message);
    } else {
        ChatMessageItem changed = _args.message.rebuild([&](ChatMessageItemBuilder& b) {
            b.chargeItem() = std::move(charge);
            b.text() = std::move(text);
        });
        result = co_await LoadingIndicator::during(chat->sendQueue().updateChargeToServer(std::move(changed)));
        // A failure leaves the sheet open. If the page went away meanwhile, no toast is shown, but
        // the result is still returned.
        if (!result && life.alive()) {
            // The server's words (or the connection's), then what did not happen. A refusal of the
            // ledger is the room's to tell (ChatRoomController::sendFailed).
            const auto& call = result.error().call();
            const QString words = call ? ErrorReport::textOf(*call) : QString();
            // With words from the call the user gets two toasts, the specific one first; without
            // them only the general one.
            if (!words.isEmpty()) {
                ToastUtils::error(words);
            }
            ToastUtils::error(S::current()->chatUpdateFailed());
        }
    }
    if (result && life.alive()) {
        // After the controller has finished with this submission: closing deletes it.
        QTimer::singleShot(0, this, [this] { _submitBack(); });
    }
    co_return result;
}

void ChargeEditPage::_submitBack() {
    _closer.close(QVariant::fromValue(OperationValue<bool>{OperationEnum::submit, std::nullopt}));
}

// Does not stop a send already under way; once the page is deleted, that send neither shows its
// toast nor closes anything.
void ChargeEditPage::cancelBack() {
    _closer.close(QVariant::fromValue(OperationValue<bool>{OperationEnum::cancel, std::nullopt}));
}

void ChargeEditPage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The destructor clears the pointer after deleting the panel, and the geometry below depends
    // on it.
    if (_panel == nullptr) {
        return;
    }
    // The panel on the theme's panel colour, as under the chat room's messages.
    const AppThemeExtension& theme = getAppThemeExt(this);
    QPainter painter(this);
    // Runs from the panel's top to the page's bottom: with a page 800 high and the panel at y 500,
    // it starts at 500 and is 300 high. The space above stays unpainted here.
    const QRect area(0, _panel->y(), width(), height() - _panel->y());
    painter.fillRect(area, theme.grayF6);
    // Drawn after the fill, which would otherwise cover this one-pixel line along the top edge.
    painter.fillRect(QRect(0, area.top(), width(), 1), theme.grayD8);
}
