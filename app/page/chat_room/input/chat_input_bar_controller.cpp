#include "app/page/chat_room/input/chat_input_bar_controller.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/generated/l10n.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/page/chat_room/input/charge_category_routes.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/utils/currency/format_money.h"
#include "app/utils/widgets/charge_kind_colors.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/haptics/vibration_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <cmath>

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

ChatController* chatControllerService() {
    return ServiceRegistry::instance().find<ChatController>();
}

std::shared_ptr<ChatRoom> inputBarRoom(qint64 familyId) {
    ChatController* chat = chatControllerService();
    return chat != nullptr && familyId >= 0 ? chat->findRoom(familyId) : nullptr;
}

}  // namespace

bool chargeAmountFits(const Money& amount) {
    // The integer part of |amount| below 10^14.
    static const Money limit = *Money::parse("100000000000000");
    return amount.abs() < limit;
}

ChatInputBarController::ChatInputBarController(qint64 familyId, std::optional<ChatInputStateData> state,
                                               ChatInputBarCallbacks callbacks, ChatInputBarOptions options,
                                               QObject* parent)
    : QObject(parent),
      inputStateData(normalisedInputState(state.value_or(defaultChatInputStateData()))),
      _familyId(familyId),
      _callbacks(std::move(callbacks)),
      _options(std::move(options)) {
    AppGlobalVars::keyboardVisible().set(false);

    const ChatInputStateData& current = inputStateData.value();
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
            const QString path = entry.value_or(QString());
            thumbs << std::optional<SelectedFile>(SelectedFile(path, SelectedFileInit{path}));
        }
    }
    _images = new ImageUploadController(
        images, [this](ImageUploadController&) { onImagesChanged(); }, thumbs, this);

    _locationSubscription = eventBus().onMessage<std::optional<LocationResult>>(
        XEvent::location, this,
        [this](const EventMessage<std::optional<LocationResult>>& message) { onLocationEvent(message.data); });
}

ChatInputBarController::~ChatInputBarController() {
    dispose();
}

std::unique_ptr<ChatInputBarController> ChatInputBarController::forRoom(qint64 familyId,
                                                                       std::function<void(QString)> onSubmitSpeech,
                                                                       QObject* parent) {
    std::optional<ChatInputStateData> saved;
    if (const auto room = inputBarRoom(familyId)) {
        saved = room->inputStateData();
    }
    ChatInputBarCallbacks callbacks;
    callbacks.onSubmitSpeech = std::move(onSubmitSpeech);
    callbacks.onSubmitCharge = [familyId](ChatMessageChargeItem charge, QString text) -> QCoro::Task<bool> {
        ChatController* chat = chatControllerService();
        const auto room = chat ? chat->getChatRoomController(familyId) : nullptr;
        if (!room) {
            co_return false;
        }
        // A refusal of the ledger is told to the room's screen (ChatRoomController::sendFailed).
        co_return (co_await room->doSendCharge(std::move(charge), std::move(text))).has_value();
    };
    callbacks.onSubmitText = [familyId](QString text) -> QCoro::Task<bool> {
        ChatController* chat = chatControllerService();
        const auto room = chat ? chat->getChatRoomController(familyId) : nullptr;
        if (!room) {
            co_return false;
        }
        co_return (co_await room->doSendText(std::move(text))).has_value();
    };
    // A report is stored for this controller's own ledger, whatever ledger the screen shows by then.
    callbacks.onUpdateInputStateData = [familyId](const ChatInputStateData& state) {
        ChatController* chat = chatControllerService();
        if (const auto controller = chat ? chat->getChatRoomController(familyId) : nullptr) {
            controller->saveInputState(state);
        }
    };
    return std::make_unique<ChatInputBarController>(familyId, saved, std::move(callbacks), ChatInputBarOptions{},
                                                    parent);
}

QString ChatInputBarController::logTag() const {
    return QStringLiteral("ChatInputBarController[%1]").arg(_familyId);
}

// ---- state ----

void ChatInputBarController::rebuildData(const std::function<void(ChatInputStateDataBuilder&)>& update) {
    Log::d(logTag() + QStringLiteral(": rebuildData"));
    const ChatInputStateData next = inputStateData.value().rebuild(update);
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
        _options.onSetState(fn ? fn : [] {});
    }
}

// ---- listeners ----

void ChatInputBarController::_onTextFocusChanged(bool focus) {
    Log::d(logTag() + QStringLiteral(": _onFocusNodeChanged: ") + (focus ? QStringLiteral("true") : QStringLiteral("false")));
    if (!focus) {
        return;
    }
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
            if (!chargeDescFocusNode.hasFocus()) {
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
    if (state().chargeDescText().value_or(QString()) == text) {
        return;
    }
    rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeDescText() = text; });
}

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
    _deviceLocation = location;
    if (!chargeLocationEnabled()) {
        return;
    }
    if (_options.isEditMode && !locationRequested) {
        return;
    }
    rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeLocation() = location; });
    if (_options.isEditMode) {
        locationRequested = false;
    }
}

// ---- the bar's operations ----

void ChatInputBarController::setIdle() {
    Log::d(QStringLiteral("setIdle."));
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
            b.inputBarWorkingKind() = std::nullopt;
        });
    }
    doSetState();
}

void ChatInputBarController::_resetCategoryNavigation() {
    categoryBigVisibility.set({});
    categoryScrollBackward.reset();
    categoryScrollStartOffset.reset();
}

void ChatInputBarController::_preparePanel(const std::optional<QString>& categoryKey, std::optional<ChargeKind> kind) {
    stopRoomScrolling();
    tryVibrate();
    AppGlobalVars::keyboardVisible().set(false);
    if (!_options.isEditMode) {
        if (const auto room = chatRoom()) {
            if (const auto stored = room->inputStateData()) {
                inputStateData.set(*stored);
            }
        }
    }
    _resetCategoryNavigation();
    const ChargeKind useKind = kind.value_or(chargeKind());
    const std::optional<QString> key = categoryKey ? categoryKey : selectedCategoryKey();
    if (!key) {
        return;
    }
    if (const auto root = getChargeKindCategories(useKind)) {
        const int index = ChargeResponseCategoryItemExtension::indexOfKey(*root, key);
        if (index >= 0) {
            categoryBigIndex.set(index);
        }
    }
}

void ChatInputBarController::setCharge(const std::optional<ChatMessageChargeItem>& chargeItem) {
    // An amount beyond the keypad's digits is not taken into the panel.
    std::optional<ChatMessageChargeItem> item = chargeItem;
    if (item && !chargeAmountFits(item->chargeMoney())) {
        ToastUtils::toast(S::current()->roomBadAmount());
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
            if (*item->chargeTimeKind() != ChargeTimeKind::now) {
                added.push_back(ChargePanelAboveOption::time);
            }
        }
        if (item->categoryKey() || item->categoryName()) {
            b.chargeCategoryKey() = item->categoryKey();
            b.chargeCategoryIcon() = item->categoryIconUrl();
            b.chargeCategoryName() = item->categoryName();
        }
        b.chargeShop() = item->chargeShop();
        if (!item->chargeShop().value_or(QString()).isEmpty()) {
            added.push_back(ChargePanelAboveOption::shop);
        }
        b.chargeProject() = item->chargeProject();
        if (!item->chargeProject().value_or(QString()).isEmpty()) {
            added.push_back(ChargePanelAboveOption::project);
        }
        b.chargeMoney() = item->chargeMoney();
        b.chargeMoneyExpression() = decimalNumberText(item->chargeMoney());
        b.chargeActiveOptions() = withOptions(inputStateData.value().chargeActiveOptions(), added);
    });
    doSetState();
}

void ChatInputBarController::setChargeCategoryShortCut(ChargeKind kind, const ChatInputCategoryShortcutData& shortcut) {
    _preparePanel(shortcut.categoryKey(), kind);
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
    if (message.isEmpty()) {
        _clearText();
        ToastUtils::toast(S::current()->unableToSendBlankMessage());
        co_return;
    }
    if (!_callbacks.onSubmitText) {
        co_return;
    }
    const LifeToken life = _life.token();
    const bool accepted = co_await _callbacks.onSubmitText(message);
    if (life.alive() && accepted && _options.doClearAfterSubmit) {
        _clearText();
    }
}

void ChatInputBarController::doSubmitSpeech(const std::optional<QString>& text) {
    Log::d(QStringLiteral("onTextSpeechSubmit：") + text.value_or(QString()));
    if (!text || text->isEmpty() || !_callbacks.onSubmitSpeech) {
        return;
    }
    _callbacks.onSubmitSpeech(*text);
}

bool ChatInputBarController::onTextFieldKeyPress(int key, Qt::KeyboardModifiers modifiers) {
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        return false;
    }
    Log::d(QStringLiteral("key: %1").arg(key));
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    Log::d(QStringLiteral("Ctrl + Enter"));
    startGuarded(doSubmitText(), QStringLiteral("ChatInputBarController.doSubmitText"));
    return true;
}

void ChatInputBarController::tryVibrate() {
    if (chargeOption().noClickVibrateAndSound().value_or(false)) {
        return;
    }
    VibrationUtil::light();
    VibrationUtil::clickSound();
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
    if (auto* stopper = dynamic_cast<MessageScrollStopper*>(scroller.get())) {
        stopper->stopScrolling();
    }
}

void ChatInputBarController::dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    _locationSubscription.cancel();
    disconnect(&chargeDescController, nullptr, this, nullptr);
    disconnect(&textFocusNode, nullptr, this, nullptr);
    disconnect(&chargeDescFocusNode, nullptr, this, nullptr);
    _categoryScroll = nullptr;
}

// ---- room and services ----

std::shared_ptr<ChatRoom> ChatInputBarController::chatRoom() const {
    return inputBarRoom(_familyId);
}

std::shared_ptr<ChatRoomController> ChatInputBarController::roomController() const {
    ChatController* chat = chatControllerService();
    return chat ? chat->getChatRoomController(_familyId) : nullptr;
}

ChargeGlobalOption ChatInputBarController::chargeOption() const {
    ChatController* chat = chatControllerService();
    return chat ? chat->chargeOption() : defaultChargeGlobalOption();
}

std::optional<QList<ChatMember>> ChatInputBarController::chatMembers() const {
    const auto room = chatRoom();
    if (!room) {
        return std::nullopt;
    }
    return room->chatMembers();
}

bool ChatInputBarController::optionForbidMemberEditSetting() const {
    const auto room = chatRoom();
    const auto detail = room ? room->familyDetail() : std::nullopt;
    return detail && detail->forbidMemberSetting().value_or(0) >= 1;
}

bool ChatInputBarController::categoriesRemoteLoaded() const {
    const auto room = chatRoom();
    return room && room->categoriesLoaded;
}

// ---- derived values ----

QString ChatInputBarController::chargeMoneyText() const {
    return formatMoney(chargeMoney().value_or(Money()));
}

QColor ChatInputBarController::chargeColor() const {
    return getChargeColor(chargeKind()).value_or(QColor(0xFFF6F7F9));
}

std::optional<ChargeResponseCategoryItem> ChatInputBarController::chargeCategory() const {
    const auto room = chatRoom();
    if (!room) {
        return std::nullopt;
    }
    return room->getDefaultCategory(chargeKind(), state().chargeCategoryKey());
}

std::optional<QString> ChatInputBarController::selectedCategoryKey() const {
    if (const auto category = chargeCategory(); category && category->categoryKey()) {
        return category->categoryKey();
    }
    return state().chargeCategoryKey();
}

QString ChatInputBarController::selectedCategoryName() const {
    if (const auto category = chargeCategory()) {
        return ChargeResponseCategoryItemExtension::getCategoryName(*category);
    }
    return state().chargeCategoryName().value_or(QString());
}

std::optional<QDateTime> ChatInputBarController::chargeTimeClientLocalCustom() const {
    const auto& custom = state().chargeTimeClientUTCCustom();
    if (!custom) {
        return std::nullopt;
    }
    return custom->toLocalTime();
}

std::optional<QDateTime> ChatInputBarController::chargeLocalTime() const {
    return ChargeTimeExtension::toValue(chargeTimeKind(), std::nullopt, chargeTimeClientLocalCustom());
}

QString ChatInputBarController::chargeTimeText() const {
    return ChargeTimeExtension::toText(chargeTimeKind(), chargeTimeClientLocalCustom());
}

ChargeCurrency ChatInputBarController::defaultCurrecny() const {
    if (const auto room = chatRoom()) {
        return room->currency();
    }
    return chargeCurrencyCNY();
}

ChargeCurrency ChatInputBarController::chargeCurrency() const {
    return foreignCurrency().value_or(defaultCurrecny());
}

std::optional<LocationResult> ChatInputBarController::chargeLocation() const {
    if (!chargeLocationEnabled()) {
        return std::nullopt;
    }
    return _options.isEditMode ? state().chargeLocation() : _deviceLocation;
}

bool ChatInputBarController::hasLocationOption() const {
    if (PlatformUtil::isNativeMobile()) {
        return true;
    }
    if (!_options.isEditMode) {
        return false;
    }
    const auto& location = state().chargeLocation();
    return location && location->latitude() && location->longitude() && (location->city() || location->street());
}

std::optional<FamilyResponseMember> ChatInputBarController::getChargeCashier() const {
    const auto id = chargeCashierId();
    const auto room = chatRoom();
    if (!id || !room) {
        return std::nullopt;
    }
    for (const FamilyResponseMember& member : room->members()) {
        if (member.memId() == *id) {
            return member;
        }
    }
    return std::nullopt;
}

QList<FamilyResponseMember> ChatInputBarController::getChargeMembers() const {
    QList<FamilyResponseMember> out;
    const auto& ids = state().chargeMembers();
    const auto room = chatRoom();
    if (ids.isEmpty() || !room) {
        return out;
    }
    for (const FamilyResponseMember& member : room->members()) {
        if (ids.contains(member.memId())) {
            out << member;
        }
    }
    return out;
}

QList<ChatInputCategoryShortcutData> ChatInputBarController::recentCategories() const {
    QList<ChatInputCategoryShortcutData> out;
    for (const auto& shortcut : ChatInputStateDataExtension::getRecentCategories(state())) {
        out << shortcut;
    }
    return out;
}

bool ChatInputBarController::recentCategoriesIsNotEmpty() const {
    return ChatInputStateDataExtension::recentCategoriesCount(state()) > 0;
}

bool ChatInputBarController::hasEverCharged() const {
    const auto room = chatRoom();
    if (!room) {
        return false;
    }
    if (const auto statistics = room->statistics()) {
        const auto whole = [](const std::optional<Money>& value) {
            return value ? value->rounded(0, Rounding::towardZero).abs() >= Money(1) : false;
        };
        if (statistics->inRowCount().value_or(0) >= 1 || statistics->outRowCount().value_or(0) >= 1 ||
            whole(statistics->inTotalMoney()) || whole(statistics->outTotalMoney())) {
            return true;
        }
    }
    if (const auto controller = roomController(); controller && controller->messageList()) {
        for (const ChatMessageItem& message : *controller->messageList()) {
            if (message.messageType() == ChatMessageType::charge && message.chargeItem()) {
                return true;
            }
        }
    }
    return false;
}

// ---- setters ----

void ChatInputBarController::setChargeKind(ChargeKind kind) {
    const auto category = getDefaultCategory(kind);
    _resetCategoryNavigation();
    rebuildData([&](ChatInputStateDataBuilder& b) {
        b.chargeKind() = kind;
        b.chargeCategoryKey() = category ? category->categoryKey() : std::nullopt;
    });
}

void ChatInputBarController::setDescText(const std::optional<QString>& text) {
    chargeDescController.setText(text.value_or(QString()));
    rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeDescText() = text.value_or(QString()); });
}

void ChatInputBarController::setDescUnFocus() {
    if (chargeDescFocusNode.hasFocus()) {
        chargeDescFocusNode.unfocus();
    } else {
        rebuildData([](ChatInputStateDataBuilder&) {});
    }
}

void ChatInputBarController::setChargeCurrency(const std::optional<QString>& code, bool insertFirst) {
    tryVibrate();
    if (!code || code->compare(defaultCurrecny().code().value_or(QString()), Qt::CaseInsensitive) == 0) {
        rebuildData([](ChatInputStateDataBuilder& b) { b.foreignCurrency() = std::nullopt; });
        return;
    }
    const auto list = getListValues(ChargePanelAboveOption::currency);
    if (insertFirst || !list || !list->contains(*code)) {
        insertListValue(ChargePanelAboveOption::currency, *code);
    }
    rebuildData([&](ChatInputStateDataBuilder& b) { b.foreignCurrency() = ChargeCurrencyExtension::create(code); });
}

void ChatInputBarController::longPressOption(ChargePanelAboveOption option) {
    tryVibrate();
    const QString label = ChargePanelOptionView::toText(option, chargeKind());
    const QString cleared = S::current()->roomOptionCleared() + label;
    switch (option) {
    case ChargePanelAboveOption::desc: {
        const bool had = !state().chargeDescText().value_or(QString()).isEmpty();
        chargeDescController.clear();
        if (had) {
            rebuildData([](ChatInputStateDataBuilder& b) { b.chargeDescText() = QString(); });
            ToastUtils::toast(cleared);
        }
        break;
    }
    case ChargePanelAboveOption::image:
        _images->clear();
        break;
    case ChargePanelAboveOption::member:
        if (!state().chargeMembers().isEmpty()) {
            rebuildData([](ChatInputStateDataBuilder& b) { b.chargeMembers() = ImmutableList<qint64>(); });
            ToastUtils::toast(cleared);
        } else {
            const auto room = chatRoom();
            const QList<qint64> ids = room ? room->memberIds() : QList<qint64>();
            rebuildData([&](ChatInputStateDataBuilder& b) {
                b.chargeMembers() = ImmutableList<qint64>(std::vector<qint64>(ids.begin(), ids.end()));
            });
            ToastUtils::toast(S::current()->roomOptionAllChosen() + label);
        }
        break;
    case ChargePanelAboveOption::cashier:
        if (chargeCashierHasValue()) {
            rebuildData([](ChatInputStateDataBuilder& b) { b.chargeCashierId() = std::nullopt; });
            ToastUtils::toast(cleared);
        }
        break;
    case ChargePanelAboveOption::time:
        if (chargeTimeKind() != ChargeTimeKind::now) {
            rebuildData([](ChatInputStateDataBuilder& b) { b.chargeTimeKind() = ChargeTimeKind::now; });
            ToastUtils::toast(S::current()->roomOptionReset() + label);
        }
        break;
    case ChargePanelAboveOption::shop:
        rebuildData([](ChatInputStateDataBuilder& b) { b.chargeShop() = std::nullopt; });
        break;
    case ChargePanelAboveOption::project:
        rebuildData([](ChatInputStateDataBuilder& b) { b.chargeProject() = std::nullopt; });
        break;
    case ChargePanelAboveOption::currency:
        rebuildData([](ChatInputStateDataBuilder& b) { b.foreignCurrency() = std::nullopt; });
        break;
    case ChargePanelAboveOption::location:
        break;
    }
}

void ChatInputBarController::removeNotExistsMembers(QList<qint64>& memberIds) const {
    const auto room = chatRoom();
    QList<qint64> active;
    if (room) {
        for (const FamilyResponseMember& member : room->members()) {
            active << member.memId();
        }
    }
    memberIds.removeIf([&](qint64 id) { return !active.contains(id); });
}

std::optional<QStringList> ChatInputBarController::getListValues(ChargePanelAboveOption option) const {
    const auto room = chatRoom();
    if (!room) {
        return std::nullopt;
    }
    return room->getListValues(enumName(option));
}

void ChatInputBarController::setListValues(ChargePanelAboveOption option, const QStringList& values) {
    if (const auto controller = roomController()) {
        controller->setListValues(enumName(option), values);
    }
}

void ChatInputBarController::insertListValue(ChargePanelAboveOption option, const QString& value) {
    if (const auto controller = roomController()) {
        controller->insertListValue(enumName(option), value);
    }
}

// ---- category navigation ----

std::optional<ChargeResponseCategoryItem> ChatInputBarController::getChargeKindCategories(ChargeKind kind) const {
    const auto room = chatRoom();
    const auto tree = room ? room->categories() : std::nullopt;
    if (!tree) {
        return std::nullopt;
    }
    return ChargeResponseCategoryListExtension::getChargeKindCategories(*tree, kind);
}

std::optional<ChargeResponseCategoryItem> ChatInputBarController::getDefaultCategory(ChargeKind kind) const {
    const auto room = chatRoom();
    return room ? room->getDefaultCategory(kind, std::nullopt) : std::nullopt;
}

std::optional<ChargeResponseCategoryItem> ChatInputBarController::findCategory(const std::optional<QString>& key) const {
    const auto room = chatRoom();
    return room ? room->findCategory(key) : std::nullopt;
}

QCoro::Task<std::optional<ChargeResponseCategoryItem>> ChatInputBarController::getCategories(ChargeKind kind) {
    const LifeToken life = _life.token();
    if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
        // A failed fetch is told; the cached tree answers all the same.
        ErrorReport::show(co_await family->getFamilyCategories(_familyId, chatRoom(), false, 60));
    }
    if (!life.alive()) {
        co_return std::nullopt;
    }
    co_return getChargeKindCategories(kind);
}

bool ChatInputBarController::checkNeedShowCategoryBar(int columns) const {
    if (ChargeGlobalOptionExtension::isHideCategoryQuickBar(chargeOption()) || columns < 1) {
        return false;
    }
    const int addCell = optionForbidMemberEditSetting() ? 0 : 1;
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        const auto root = getChargeKindCategories(kind);
        if (!root || !root->children()) {
            continue;
        }
        int rows = 0;
        for (const ChargeResponseCategoryItem& big : *root->children()) {
            const int cells = int(big.children() ? big.children()->size() : 0) + addCell;
            rows += (cells + columns - 1) / columns;
            if (rows > kCategoryRowsForBar) {
                return true;
            }
        }
    }
    return false;
}

void ChatInputBarController::setCategoryVisibility(int index, double fraction) {
    categoryBigVisibility.update([&](std::vector<std::pair<int, double>>& entries) {
        for (auto& entry : entries) {
            if (entry.first == index) {
                entry.second = fraction;
                return;
            }
        }
        entries.emplace_back(index, fraction);
    });
}

std::optional<int> ChatInputBarController::calcFirstVisibleCategory() const {
    const int selected = categoryBigIndex.value();
    const auto& entries = categoryBigVisibility.value();
    double selectedFraction = 0;
    for (const auto& [index, fraction] : entries) {
        if (index == selected) {
            selectedFraction = fraction;
        }
    }
    if (selectedFraction >= 1.0) {
        return selected;
    }
    std::optional<std::pair<int, double>> candidate;
    for (const auto& entry : entries) {
        if (!candidate) {
            if (entry.second > 0) {
                candidate = entry;
            }
            continue;
        }
        if (!categoryScrollBackward || entry.second < candidate->second) {
            continue;
        }
        if ((*categoryScrollBackward && entry.first > candidate->first) ||
            (!*categoryScrollBackward && entry.first < candidate->first)) {
            candidate = entry;
        }
    }
    if (!candidate) {
        return std::nullopt;
    }
    return candidate->first;
}

void ChatInputBarController::onCategoryScrolled() {
    if (!_categoryScroll) {
        return;
    }
    const double offset = _categoryScroll->offset();
    if (!categoryScrollStartOffset) {
        categoryScrollStartOffset = offset;
        return;
    }
    categoryScrollBackward = offset < *categoryScrollStartOffset;
}

void ChatInputBarController::onCategoryBarTap(std::optional<int> index) {
    if (!index) {
        return;
    }
    Log::d(QStringLiteral("categories scrollToIndex: %1").arg(*index));
    categoryBigIndex.set(*index);
    categoryScrollBackward.reset();
    if (_categoryScroll) {
        _categoryScroll->scrollToGroup(*index);
    }
    // The jump's own scroll reports may have moved both; the tapped group wins.
    Clock::singleShot(0, this, [this, group = *index] {
        categoryBigIndex.set(group);
        categoryScrollBackward.reset();
    });
}

void ChatInputBarController::onGotoEditCategory(const std::optional<QString>& key) {
    const auto category = findCategory(key);
    const auto room = chatRoom();
    const auto parent = room ? room->getCategoryParentBig(key) : std::nullopt;
    if (!category || !parent || category->categoryKey() == parent->categoryKey()) {
        return;
    }
    ChargeCategoryRoutes::instance().gotoEditCategory(*category, _familyId, *parent);
}

void ChatInputBarController::onGotoAddCategory(const std::optional<QString>& key) {
    const auto category = findCategory(key);
    if (!category) {
        return;
    }
    if (!category->categoryId() || !category->categoryName() || !category->iconUrl()) {
        Log::d(logTag() + QStringLiteral(": onGotoAddCategory: the big category lacks id, name or icon"));
        return;
    }
    const ChargeKind kind = ChargeResponseCategoryItemExtension::chargeKind(*category) == ChargeKind::expense
                                ? ChargeKind::expense
                                : ChargeKind::income;
    ChargeCategoryRoutes::instance().gotoAddCategory(kind, _familyId, *category->iconUrl(), *category->categoryId(),
                                                     ChargeResponseCategoryItemExtension::getCategoryName(*category));
}
