/*
 * Keeps the state of a chat room's input bar and turns focus changes, typed text, picked images,
 * location events and shortcuts into new versions of it. Most changes go through rebuildData(),
 * which publishes the new state to inputStateData and then hands it to the host's callback.
 * Opening the charge panel has a fixed order: _preparePanel() first brings in the room's stored
 * state and selects the category group, then the caller's rebuild lays its own values on top. Text
 * is sent through the posting callback, and the field is cleared only after a successful send.
 * dispose() cuts the listeners and may be called ahead of the destructor.
 */
#include "app/page/chat_room/input/chat_input_bar_controller.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/haptics/vibration_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QKeySequence>
#include <QTimer>

namespace {

// A ledger left while typing opens idle, with the text field and its unsent text.
ChatInputStateData normalisedInputState(const ChatInputStateData& state) {
    if (state.inputBarWorkingKind() != ChatInputBarWorkingKind::text) {
        return state;
    }
    return state.rebuild([](ChatInputStateDataBuilder& b) {
        b.inputBarKind() = ChatInputBarKind::idle;
        b.inputBarIdleKind() = ChatInputBarIdleKind::text;
        b.inputBarWorkingKind() = std::nullopt;
    });
}

// The text without its trailing line ends (CR LF or LF); other trailing blanks stay.
QString trimRightLineFeed(QString text) {
    // Each pass takes one line end: "a\r\n\n" becomes "a\r\n", then "a". CR LF is tested first,
    // since the plain LF branch would leave its CR behind, and a CR left at the end stops the
    // loop.
    for (;;) {
        if (text.endsWith(QStringLiteral("\r\n"))) {
            text.chop(2);
        } else if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        } else {
            return text;
        }
    }
}

// Appends options after the active ones, each at most once.
ImmutableList<ChargePanelAboveOption> withOptions(const ImmutableList<ChargePanelAboveOption>& active,
                                                  const std::vector<ChargePanelAboveOption>& added) {
    // The first occurrence decides the place, and duplicates already among the active options are
    // dropped too: active [time] with added [desc, time] gives [time, desc].
    std::vector<ChargePanelAboveOption> out;
    for (const ChargePanelAboveOption option : active) {
        if (std::find(out.begin(), out.end(), option) == out.end()) {
            out.push_back(option);
        }
    }
    for (const ChargePanelAboveOption option : added) {
        if (std::find(out.begin(), out.end(), option) == out.end()) {
            out.push_back(option);
        }
    }
    return ImmutableList<ChargePanelAboveOption>(std::move(out));
}

}  // namespace

ChatInputBarController::ChatInputBarController(qint64 familyId, std::optional<ChatInputStateData> state,
                                               ChatInputBarCallbacks callbacks, ChatInputBarOptions options,
                                               QObject* parent)
    : QObject(parent),
      inputStateData(normalisedInputState(state.value_or(defaultChatInputStateData()))),
      _familyId(familyId),
      _callbacks(std::move(callbacks)),
      _options(std::move(options)),
      _room(_options.services.chat != nullptr ? _options.services.chat->roomDirectory().find(familyId) : nullptr) {
    AppGlobalVars::keyboardVisible().set(false);

    const ChatInputStateData& current = inputStateData.value();
    // Both texts are restored before the listeners below are connected, so filling the fields does
    // not count as the user typing.
    textController.setText(current.inputText().value_or(QString()));
    chargeDescController.setText(current.chargeDescText().value_or(QString()));
    connect(&chargeDescController, &InputTextController::textChanged, this, [this] { _onDescTextChanged(); });
    connect(&textFocusNode, &InputFocusNode::focusChanged, this, [this](bool focus) { _onTextFocusChanged(focus); });
    connect(&chargeDescFocusNode, &InputFocusNode::focusChanged, this,
            [this](bool focus) { _onDescFocusChanged(focus); });

    QList<SelectedFile> images;
    QList<std::optional<SelectedFile>> thumbs;
    if (const auto& stored = current.chargeImages()) {
        for (const QString& entry : *stored) {
            images << SelectedFile(entry, SelectedFileInit{entry});
        }
    }
    if (const auto& stored = current.chargeThumbImages()) {
        for (const std::optional<QString>& entry : *stored) {
            // A missing thumbnail becomes an empty path instead of being skipped, so the later
            // thumbnails keep their positions in the list.
            const QString path = entry.value_or(QString());
            thumbs << std::optional<SelectedFile>(SelectedFile(path, SelectedFileInit{path}));
        }
    }
    _images = new ImageUploadController(
        images, [this](ImageUploadController&) { onImagesChanged(); }, thumbs, this);

    _locationSubscription = eventBus().onMessage<XEvent::location>(
        this, [this](const EventMessage<std::optional<LocationResult>>& message) { onLocationEvent(message.data); });
}

ChatInputBarController::~ChatInputBarController() {
    dispose();
}

QString ChatInputBarController::logTag() const {
    return QStringLiteral("ChatInputBarController[%1]").arg(_familyId);
}

// ---- state ----

void ChatInputBarController::rebuildData(const std::function<void(ChatInputStateDataBuilder&)>& update) {
    Log::d(logTag() + QStringLiteral(": rebuildData"));
    const ChatInputStateData next = inputStateData.value().rebuild(update);
    // An unchanged result still goes through refresh(), and the host's callback below receives the
    // state in either case; callers need not check first whether their update changes anything.
    if (next == inputStateData.value()) {
        inputStateData.refresh();
    } else {
        inputStateData.set(next);
    }
    if (_callbacks.onUpdateInputStateData) {
        _callbacks.onUpdateInputStateData(next);
    }
}

void ChatInputBarController::doSetState(const std::function<void()>& fn) {
    if (_options.onSetState) {
        // The hook gets a callable function even when the caller has nothing to run, so it can
        // invoke it without a test. Without a hook the call does nothing, and fn is not run
        // either.
        _options.onSetState(fn ? fn : [] {});
    }
}

// ---- listeners ----

void ChatInputBarController::_onTextFocusChanged(bool focus) {
    Log::d(logTag() + QStringLiteral(": _onFocusNodeChanged: ") + (focus ? QStringLiteral("true") : QStringLiteral("false")));
    // Losing the focus does not make the bar idle; that is left to setIdle().
    if (!focus) {
        return;
    }
    // Already typing: returning here spares the host a state update that would change nothing.
    if (inputBarKind() == ChatInputBarKind::working && inputBarWorkingKind() == ChatInputBarWorkingKind::text) {
        return;
    }
    rebuildData([](ChatInputStateDataBuilder& b) {
        b.inputBarKind() = ChatInputBarKind::working;
        b.inputBarWorkingKind() = ChatInputBarWorkingKind::text;
    });
}

void ChatInputBarController::_onDescFocusChanged(bool focus) {
    Log::d(QStringLiteral("_onChargeDescFocusChanged:") + (focus ? QStringLiteral("true") : QStringLiteral("false")));
    if (focus) {
        AppGlobalVars::keyboardVisible().set(true);
        Clock::singleShot(kDescFocusCheckMs, this, [this] {
            // Lost meanwhile, it is asked back; not when the user went on by Tab: the keys would be
            // pulled back into the memo from the next control.
            if (!chargeDescFocusNode.hasFocus() && !chargeDescFocusNode.leftByKeys()) {
                chargeDescFocusNode.requestFocus();
            }
        });
    } else {
        Clock::singleShot(kDescFocusCheckMs, this, [] { AppGlobalVars::keyboardVisible().set(false); });
    }
}

void ChatInputBarController::_onDescTextChanged() {
    // Text typed through an input method reaches the entry when the composition ends.
    if (chargeDescController.composing() || !chargeDescController.selectionCollapsed()) {
        return;
    }
    const QString text = chargeDescController.text();
    // A text equal to the stored one ends here, with a missing memo counted as empty; otherwise
    // writing the entry's own memo into the field would publish the state again.
    if (state().chargeDescText().value_or(QString()) == text) {
        return;
    }
    rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeDescText() = text; });
}

// Copies the upload controller's two path lists into the state as a whole, replacing the former
// ones, so removing an image is carried over just as adding one is.
void ChatInputBarController::onImagesChanged() {
    const QStringList images = _images->imagesPathList();
    const QStringList thumbs = _images->thumbImagesPathList();
    rebuildData([&](ChatInputStateDataBuilder& b) {
        b.chargeImages() = ImmutableList<QString>(std::vector<QString>(images.begin(), images.end()));
        std::vector<std::optional<QString>> thumbList;
        for (const QString& thumb : thumbs) {
            thumbList.emplace_back(thumb);
        }
        b.chargeThumbImages() = ImmutableList<std::optional<QString>>(std::move(thumbList));
    });
}

void ChatInputBarController::onLocationEvent(const std::optional<LocationResult>& location) {
    // Remembered before the checks below, so the latest device location is known even while the
    // entry does not take it. An empty location is passed on as well and clears the one in the
    // entry.
    _deviceLocation = location;
    if (!chargeLocationEnabled()) {
        return;
    }
    // An entry being edited has a location of its own; an event may replace it only when one was
    // asked for.
    if (_options.isEditMode && !locationRequested) {
        return;
    }
    rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeLocation() = location; });
    if (_options.isEditMode) {
        // One event uses up the request, so the next one cannot overwrite the edited entry again.
        locationRequested = false;
    }
}

// ---- the bar's operations ----

void ChatInputBarController::setIdle() {
    Log::d(QStringLiteral("setIdle."));
    // Leaving the memo is a step of its own: while it has the focus, this call only takes the
    // focus away and the bar stays working. A further call then closes the bar.
    if (chargeDescFocusNode.hasFocus()) {
        chargeDescFocusNode.unfocus();
    } else {
        if (textFocusNode.hasFocus()) {
            Log::d(logTag() + QStringLiteral(": setIdle: textFocusNode.unfocus"));
            textFocusNode.unfocus();
        }
        AppGlobalVars::keyboardVisible().set(false);
        rebuildData([](ChatInputStateDataBuilder& b) {
            b.inputBarKind() = ChatInputBarKind::idle;
            // The idle kind is left alone, so the bar returns to the idle row it showed before.
            b.inputBarWorkingKind() = std::nullopt;
        });
    }
    doSetState();
}

// Forgets what the grid reported during its last showing, since old fractions or a stale start
// offset would mislead calcFirstVisibleCategory() and onCategoryScrolled(). The selected group
// itself is kept.
void ChatInputBarController::_resetCategoryNavigation() {
    categoryBigVisibility.set({});
    categoryScrollBackward.reset();
    categoryScrollStartOffset.reset();
}

// The common first part of opening the charge panel. It must run before the caller's
// rebuildData(), because it may replace the whole state and would wipe out values written earlier.
void ChatInputBarController::_preparePanel(const std::optional<QString>& categoryKey, std::optional<ChargeKind> kind) {
    stopRoomScrolling();
    tryVibrate();
    AppGlobalVars::keyboardVisible().set(false);
    // An edited entry is not the room's draft, so in edit mode the stored state must not replace
    // it. Otherwise the room's state is taken over, if it has one, without a report to the host,
    // which hears of it with the caller's rebuild.
    if (!_options.isEditMode) {
        if (const auto room = chatRoom()) {
            if (const auto stored = room->inputStateData()) {
                inputStateData.set(*stored);
            }
        }
    }
    _resetCategoryNavigation();
    // A kind or key handed in goes before the bar's own, so the grid opens at the category about
    // to be set and not at the one chosen earlier.
    const ChargeKind useKind = kind.value_or(chargeKind());
    const std::optional<QString> key = categoryKey ? categoryKey : selectedCategoryKey();
    if (!key) {
        return;
    }
    if (const auto root = getChargeKindCategories(useKind)) {
        const int index = ChargeResponseCategoryItemExtension::indexOfKey(*root, key);
        // A key missing from this kind's tree gives a negative index, and the group selected
        // before stays.
        if (index >= 0) {
            categoryBigIndex.set(index);
        }
    }
}

void ChatInputBarController::setCharge(const std::optional<ChatMessageChargeItem>& chargeItem) {
    // An amount beyond the keypad's digits is not taken into the panel.
    std::optional<ChatMessageChargeItem> item = chargeItem;
    if (item && !ChargeDraftRules::fits(item->chargeMoney())) {
        ToastUtils::toast(S::current()->roomBadAmount());
        // Only the item is dropped: the panel still opens, showing the entry as it stood.
        item.reset();
    }
    _preparePanel(item ? item->categoryKey() : std::nullopt,
                  item ? std::optional<ChargeKind>(item->chargeKind()) : std::nullopt);
    if (item && item->chargeDesc()) {
        chargeDescController.setText(*item->chargeDesc());
    }
    rebuildData([&](ChatInputStateDataBuilder& b) {
        b.inputBarKind() = ChatInputBarKind::working;
        b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
        // Without an item the call merely opens the panel, and the rest of the entry keeps its
        // values.
        if (!item) {
            return;
        }
        std::vector<ChargePanelAboveOption> added;
        b.chargeKind() = item->chargeKind();
        if (item->chargeDesc()) {
            b.chargeDescText() = *item->chargeDesc();
            added.push_back(ChargePanelAboveOption::desc);
        }
        if (item->chargeTimeKind()) {
            b.chargeTimeKind() = *item->chargeTimeKind();
            // The time option is opened only for a time other than now; "now" is stored but needs
            // no option of its own.
            if (*item->chargeTimeKind() != ChargeTimeKind::now) {
                added.push_back(ChargePanelAboveOption::time);
            }
        }
        // Key, icon and name are replaced together, even when only a name is known, so the entry
        // never mixes the name of one category with the key of another.
        if (item->categoryKey() || item->categoryName()) {
            b.chargeCategoryKey() = item->categoryKey();
            b.chargeCategoryIcon() = item->categoryIconUrl();
            b.chargeCategoryName() = item->categoryName();
        }
        // Shop and project are overwritten even when the item has none, which clears those of an
        // earlier entry. The memo and the time kind, in contrast, stay when the item gives none.
        b.chargeShop() = item->chargeShop();
        if (!item->chargeShop().value_or(QString()).isEmpty()) {
            added.push_back(ChargePanelAboveOption::shop);
        }
        b.chargeProject() = item->chargeProject();
        if (!item->chargeProject().value_or(QString()).isEmpty()) {
            added.push_back(ChargePanelAboveOption::project);
        }
        b.chargeMoney() = item->chargeMoney();
        // The expression is rewritten along with the amount, so that the two agree.
        b.chargeMoneyExpression() = decimalNumberText(item->chargeMoney());
        // The state is not yet replaced while this function runs, so inputStateData still gives
        // the options active before; the item's options are added behind them.
        b.chargeActiveOptions() = withOptions(inputStateData.value().chargeActiveOptions(), added);
    });
    doSetState();
}

void ChatInputBarController::setChargeCategoryShortCut(ChargeKind kind, const ChatInputCategoryShortcutData& shortcut) {
    _preparePanel(shortcut.categoryKey(), kind);
    // An unset option counts as details wanted. When details are turned off, members, cashier,
    // shop, project and currency keep the values they had, and the shortcut sets just the kind and
    // the category.
    const bool details = !chargeOption().noUseCategoryShortCutDetails().value_or(false);
    rebuildData([&](ChatInputStateDataBuilder& b) {
        b.inputBarKind() = ChatInputBarKind::working;
        b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
        b.chargeKind() = kind;
        b.chargeCategoryKey() = shortcut.categoryKey();
        if (details) {
            b.chargeMembers() = shortcut.chargeMembers();
            b.chargeCashierId() = shortcut.chargeCashierId();
            b.chargeShop() = shortcut.chargeShop();
            b.chargeProject() = shortcut.chargeProject();
            b.foreignCurrency() = shortcut.foreignCurrency();
        }
    });
}

// Sets the working kind but not inputBarKind; the bar is switched to working by
// _onTextFocusChanged() when the field gains the focus requested at the end.
void ChatInputBarController::setEditText(const std::optional<QString>& text) {
    rebuildData([&](ChatInputStateDataBuilder& b) {
        b.inputText() = text;
        b.inputBarIdleKind() = ChatInputBarIdleKind::text;
        b.inputBarWorkingKind() = ChatInputBarWorkingKind::text;
    });
    textController.setText(text.value_or(QString()));
    textFocusNode.requestFocus();
}

void ChatInputBarController::_clearText() {
    // The state is emptied at once, while the field itself is cleared and focused again after
    // kRefocusMs.
    rebuildData([](ChatInputStateDataBuilder& b) { b.inputText() = QString(); });
    Clock::singleShot(kRefocusMs, this, [this] {
        textController.clear();
        textFocusNode.requestFocus();
    });
}

QCoro::Task<void> ChatInputBarController::doSubmitText(std::optional<QString> text) {
    const QString raw = text.value_or(textController.text());
    Log::d(QStringLiteral("onTextInputSubmit：") + raw);
    const QString message = trimRightLineFeed(raw);
    // Only line ends were removed, so a message of two line feeds is refused here, while one made
    // of spaces is sent.
    if (message.isEmpty()) {
        _clearText();
        ToastUtils::toast(S::current()->unableToSendBlankMessage());
        co_return;
    }
    if (!_callbacks.posting) {
        co_return;
    }
    // The controller may be gone when the send finishes. The token is tested first in the
    // condition below, so _options is not read from a destroyed object.
    const LifeToken life = _life.token();
    const ChatSendResult sent = co_await _callbacks.posting->doSendMessage(std::nullopt, message);
    // A refusal is told by the host (the room through ChatRoomController::sendFailed); the text stays.
    if (life.alive() && sent && _options.doClearAfterSubmit) {
        _clearText();
    }
}

void ChatInputBarController::doSubmitSpeech(const std::optional<QString>& text) {
    Log::d(QStringLiteral("onTextSpeechSubmit：") + text.value_or(QString()));
    // Unlike typed text, an empty speech result is dropped without a message to the user, and line
    // ends are not trimmed.
    if (!text || text->isEmpty() || !_callbacks.onSubmitSpeech) {
        return;
    }
    _callbacks.onSubmitSpeech(*text);
}

// Returns true for Ctrl with either Enter key and false for the rest, plain Enter included, which
// leaves those keys to the caller.
bool ChatInputBarController::onTextFieldKeyPress(int key, Qt::KeyboardModifiers modifiers) {
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        return false;
    }
    // The key's label: both Enter keys read "Enter", as their caps do.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    Log::d(QStringLiteral("key: ") +
           (enter ? QStringLiteral("Enter") : QKeySequence(key).toString(QKeySequence::PortableText)));
    if (!enter) {
        return false;
    }
    Log::d(QStringLiteral("Ctrl + Enter"));
    // Started and not awaited: the key press is answered before the message has been sent.
    startGuarded(doSubmitText(), QStringLiteral("ChatInputBarController.doSubmitText"));
    return true;
}

void ChatInputBarController::tryVibrate() {
    if (chargeOption().noClickVibrateAndSound().value_or(false)) {
        return;
    }
    // Played once the tap that asked for it is handled, never inside it: the first click loads the
    // media plugin and opens the audio device, which may block, turn an event loop, take the
    // window's activation or fail, and none of that may run in the middle of a change of the entry
    // (the panel half open). A failure of the sound is logged; the tap stands.
    QTimer::singleShot(0, this, [] {
        // Caught inside the timer's function, because an exception must not escape into Qt's event
        // loop.
        try {
            VibrationUtil::light();
            VibrationUtil::clickSound();
        } catch (const std::exception& error) {
            Log::w(QStringLiteral("click feedback failed: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            Log::w(QStringLiteral("click feedback failed"));
        }
    });
}

void ChatInputBarController::stopRoomScrolling() {
    const auto room = roomController();
    if (!room) {
        Log::e(logTag() + QStringLiteral(": stopRoomScrolling: no room controller"));
        return;
    }
    const auto& scroller = room->scroller();
    if (!scroller || !scroller->hasClients()) {
        Log::e(logTag() + QStringLiteral(": stopRoomScrolling: no scroll position"));
        return;
    }
    // Stopping is an extra ability of some scrollers; one that does not implement
    // MessageScrollStopper is left running.
    if (auto* stopper = dynamic_cast<MessageScrollStopper*>(scroller.get())) {
        stopper->stopScrolling();
    }
}

void ChatInputBarController::dispose() {
    // The destructor calls this too, so a second run must do nothing.
    if (_disposed) {
        return;
    }
    _disposed = true;
    _locationSubscription.cancel();
    // The memo controller and the focus nodes belong to this object; cutting their signals first
    // keeps a late change from reaching the handlers during destruction.
    disconnect(&chargeDescController, nullptr, this, nullptr);
    disconnect(&textFocusNode, nullptr, this, nullptr);
    disconnect(&chargeDescFocusNode, nullptr, this, nullptr);
    // From here on onCategoryScrolled() returns at once and onCategoryBarTap() no longer scrolls.
    _categoryScroll = nullptr;
}

// ---- room and services ----

std::shared_ptr<ChatRoom> ChatInputBarController::chatRoom() const {
    // May be null, for one when there is no chat service and the constructor found no room, so
    // each caller tests the result.
    return listedOnly(_room);
}

std::shared_ptr<ChatRoomController> ChatInputBarController::roomController() const {
    ChatController* chat = _options.services.chat;
    return chat ? chat->getChatRoomController(_familyId) : nullptr;
}

ChargeGlobalOption ChatInputBarController::chargeOption() const {
    ChatController* chat = _options.services.chat;
    return chat ? chat->chargeOption() : defaultChargeGlobalOption();
}

std::optional<QList<ChatMember>> ChatInputBarController::chatMembers() const {
    const auto room = chatRoom();
    if (!room) {
        // No room gives an empty optional, which callers can tell apart from a room whose member
        // list is empty.
        return std::nullopt;
    }
    return room->chatMembers();
}

bool ChatInputBarController::optionForbidMemberEditSetting() const {
    const auto room = chatRoom();
    const auto detail = room ? room->familyDetail() : std::nullopt;
    // Editing is forbidden from 1 upwards; a missing room, detail or setting counts as 0 and
    // leaves it allowed.
    return detail && detail->forbidMemberSetting().value_or(0) >= 1;
}

bool ChatInputBarController::categoriesRemoteLoaded() const {
    const auto room = chatRoom();
    return room && room->categoriesLoaded;
}
