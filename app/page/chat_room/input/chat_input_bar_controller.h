#pragma once

#include "app/core/init/app_context.h"
#include "app/core/controller/chat_results.h"
#include "app/core/controller/message_posting.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/input/charge_draft.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/page/chat_room/input/input_field_state.h"
#include "common/ui/overlay_dialog/overlay_dialog.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChatController;
class ChatRoom;
class ChatRoomController;
class ImageUploadController;

// A list of the room's message list that can stop a running fling. The chat room's scroller
// implements it beside MessageScroller; opening the panel holds the list where it is.
class MessageScrollStopper {
public:
    virtual ~MessageScrollStopper() = default;
    virtual void stopScrolling() = 0;
};

// The scroll position of the category grid as the controller needs it: the offset, and a jump that
// brings one big-category group to the top.
class CategoryScrollPort {
public:
    virtual ~CategoryScrollPort() = default;
    virtual double offset() const = 0;
    virtual void scrollToGroup(int index) = 0;
};

// Where the input bar hands what the user finished. The chat room fills it with its room
// controller (see makeRoomInputBarController); the charge editor with itself.
struct ChatInputBarCallbacks {
    // Takes the charge and its message text, or a text; the host's answer as it gave it. Kept for the
    // bar's life.
    std::shared_ptr<MessagePosting> posting;
    std::function<void(QString)> onSubmitSpeech;
    // Every new state.
    std::function<void(const ChatInputStateData&)> onUpdateInputStateData;
};

// Where a charge submission stopped.
enum class ChargeSubmitStep {
    busy,      // a submission was still running: the press is no new charge
    entry,     // the entry is no charge (told with a toast)
    pictures,  // a picture did not upload (told with its name)
    send,      // the host did not take the charge (told by the host, the room through sendFailed)
    error,     // an unexpected error, logged
};

// Why a charge submission handed nothing on: the step, with the entry's error or the host's answer.
struct ChargeSubmitFailure {
    ChargeSubmitStep step;
    std::optional<ChargeDraftError> entry = std::nullopt;
    std::optional<ChatSendFailure> send = std::nullopt;
};

using ChargeSubmitResult = Expected<Done, ChargeSubmitFailure>;

struct ChatInputBarOptions {
    std::function<void(std::function<void()>)> onSetState = {};
    bool doClearAfterSubmit = true;
    bool isEditMode = false;
    // The ledgers, the common data (rates, uploads, weather), the category catalogue and the chat the
    // bar and its panels work with, from whoever opens the bar.
    AppContext services = {};
};

// The state machine of one ledger's input bar and charge panel: idle (text field or hold-to-talk),
// working on a text message, or working on a charge. The entry (ChatInputStateData) is one reactive
// value and every change goes through `rebuildData`, which reports the new state to the host. It
// also owns the message field, the memo field, the picked pictures and the category grid's
// navigation state, and turns the entry into a charge (`doSubmitCharge`, judged by ChargeDraftRules).
//
// By what it does, in four files: chat_input_bar_controller.cpp (state, the bar's operations, room
// and services), chat_input_bar_entry.cpp (the entry's derived values and setters),
// chat_input_bar_categories.cpp (the category grid's navigation) and chat_input_bar_submit.cpp.
class ChatInputBarController : public QObject {
    Q_OBJECT
public:
    // The submitting flag outlives a submission by this much.
    static constexpr int kSubmittingTailMs = 100;
    // The memo field gets its focus back when it lost it this soon after gaining it.
    static constexpr int kDescFocusCheckMs = 100;
    static constexpr int kRefocusMs = 1;
    static constexpr int kCategoryRowsForBar = 5;

    ChatInputBarController(qint64 familyId, std::optional<ChatInputStateData> state, ChatInputBarCallbacks callbacks,
                           ChatInputBarOptions options = {}, QObject* parent = nullptr);
    ~ChatInputBarController() override;

    qint64 familyId() const { return _familyId; }
    bool isEditMode() const { return _options.isEditMode; }
    const AppContext& services() const { return _options.services; }
    bool doClearAfterSubmit() const { return _options.doClearAfterSubmit; }
    QString logTag() const;

    // ---- state ----
    Rx<ChatInputStateData> inputStateData;
    void rebuildData(const std::function<void(ChatInputStateDataBuilder&)>& update);
    void doSetState(const std::function<void()>& fn = {});

    InputTextController textController;
    InputFocusNode textFocusNode;
    InputTextController chargeDescController;
    InputFocusNode chargeDescFocusNode;
    ImageUploadController& imageUploadController() const { return *_images; }
    Rx<QString> asrText;

    // ---- the bar's operations ----
    void setIdle();
    void setCharge(const std::optional<ChatMessageChargeItem>& chargeItem = std::nullopt);
    void setChargeCategoryShortCut(ChargeKind kind, const ChatInputCategoryShortcutData& shortcut);
    void setEditText(const std::optional<QString>& text);
    QCoro::Task<void> doSubmitText(std::optional<QString> text = std::nullopt);
    void doSubmitSpeech(const std::optional<QString>& text);
    // Control+Enter in the message field: true when it was taken (sent).
    bool onTextFieldKeyPress(int key, Qt::KeyboardModifiers modifiers);
    void onImagesChanged();
    void tryVibrate();
    void stopRoomScrolling();
    void dispose();

    // ---- submission ----
    // Validates the entry, uploads its pictures, converts a foreign amount and hands the charge to
    // the host; done when the host took it. A send while one runs is ignored (`busy`).
    QCoro::Task<ChargeSubmitResult> doSubmitCharge();
    bool isSubmitting() const { return _isSubmitting; }
    void showAnimation();

    // ---- room and services ----
    // The ledger's room, found once in the directory the bar was handed; none while the ledger is
    // not listed.
    std::shared_ptr<ChatRoom> chatRoom() const;
    std::shared_ptr<ChatRoomController> roomController() const;
    ChargeGlobalOption chargeOption() const;
    std::optional<QList<ChatMember>> chatMembers() const;
    bool optionForbidMemberEditSetting() const;
    bool categoriesRemoteLoaded() const;

    // ---- plain reads ----
    const ChatInputStateData& state() const { return inputStateData.value(); }
    ChatInputBarKind inputBarKind() const { return state().inputBarKind(); }
    ChatInputBarIdleKind inputBarIdleKind() const { return state().inputBarIdleKind(); }
    std::optional<ChatInputBarWorkingKind> inputBarWorkingKind() const { return state().inputBarWorkingKind(); }
    bool inputBarIdle() const { return inputBarKind() == ChatInputBarKind::idle; }
    ChargeKind chargeKind() const { return state().chargeKind(); }
    std::optional<Money> chargeMoney() const { return state().chargeMoney(); }
    QString chargeMoneyExpression() const { return state().chargeMoneyExpression().value_or(QString()); }
    ChargeTimeKind chargeTimeKind() const { return state().chargeTimeKind(); }
    std::optional<qint64> chargeCashierId() const { return state().chargeCashierId(); }
    bool chargeCashierHasValue() const { return chargeCashierId().has_value(); }
    std::optional<ChargeCurrency> foreignCurrency() const { return state().foreignCurrency(); }
    bool chargeLocationEnabled() const { return state().chargeLocationEnabled().value_or(false); }

    // ---- derived values ----
    QString chargeMoneyText() const;
    QColor chargeColor() const;
    std::optional<ChargeResponseCategoryItem> chargeCategory() const;
    std::optional<QString> selectedCategoryKey() const;
    QString selectedCategoryName() const;
    std::optional<QDateTime> chargeTimeClientLocalCustom() const;
    std::optional<QDateTime> chargeLocalTime() const;
    QString chargeTimeText() const;
    ChargeCurrency defaultCurrecny() const;
    ChargeCurrency chargeCurrency() const;
    std::optional<LocationResult> chargeLocation() const;
    bool hasLocationOption() const;
    std::optional<FamilyResponseMember> getChargeCashier() const;
    QList<FamilyResponseMember> getChargeMembers() const;
    QList<ChatInputCategoryShortcutData> recentCategories() const;
    bool recentCategoriesIsNotEmpty() const;
    bool hasEverCharged() const;

    // ---- setters ----
    void setChargeKind(ChargeKind kind);
    void setDescText(const std::optional<QString>& text);
    void setDescUnFocus();
    void setChargeCurrency(const std::optional<QString>& code, bool insertFirst = false);
    void longPressOption(ChargePanelAboveOption option);
    void removeNotExistsMembers(QList<qint64>& memberIds) const;
    std::optional<QStringList> getListValues(ChargePanelAboveOption option) const;
    void setListValues(ChargePanelAboveOption option, const QStringList& values);
    void insertListValue(ChargePanelAboveOption option, const QString& value);

    // ---- category navigation ----
    std::optional<ChargeResponseCategoryItem> getChargeKindCategories(ChargeKind kind) const;
    std::optional<ChargeResponseCategoryItem> getDefaultCategory(ChargeKind kind) const;
    std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>& key) const;
    QCoro::Task<std::optional<ChargeResponseCategoryItem>> getCategories(ChargeKind kind);
    bool checkNeedShowCategoryBar(int columns) const;
    std::optional<int> calcFirstVisibleCategory() const;
    void onCategoryBarTap(std::optional<int> index);
    void onGotoEditCategory(const std::optional<QString>& key);
    void onGotoAddCategory(const std::optional<QString>& key);
    // The grid reports its scroll offset.
    void onCategoryScrolled();

    Rx<int> categoryBigIndex{0};
    // Visible fraction of each big-category group, in the order the groups first reported.
    Rx<std::vector<std::pair<int, double>>> categoryBigVisibility;
    void setCategoryVisibility(int index, double fraction);
    std::optional<bool> categoryScrollBackward;
    std::optional<double> categoryScrollStartOffset;
    void setCategoryScrollPort(CategoryScrollPort* port) { _categoryScroll = port; }
    CategoryScrollPort* categoryScrollPort() const { return _categoryScroll; }

    // Set by the location row when the user asks for a location; lets one event through in edit mode.
    bool locationRequested = false;
    void onLocationEvent(const std::optional<LocationResult>& location);

    OverlayDialog* chargeAnimationDialog() const { return _animationDialog; }

private:
    void _onTextFocusChanged(bool focus);
    void _onDescFocusChanged(bool focus);
    void _onDescTextChanged();
    void _preparePanel(const std::optional<QString>& categoryKey, std::optional<ChargeKind> kind);
    void _resetCategoryNavigation();
    void _clearText();
    void _endSubmitting();
    // The entry made into a charge: judged, its pictures uploaded, the memo placed; with the entry and
    // the preferences it was made under, for what a taken charge changes in the entry.
    struct DraftedCharge {
        ChatInputStateData entry;
        ChargeGlobalOption option;
        ChargeResponseCategoryItem category;
        ChatMessageChargeItem charge;
        QString text;
    };
    QCoro::Task<Expected<DraftedCharge, ChargeSubmitFailure>> _draftCharge();
    // The entry after the host took the charge: recent values and categories, the cleared fields.
    void _takeSubmitted(const DraftedCharge& drafted);

    qint64 _familyId;
    ChatInputBarCallbacks _callbacks;
    ChatInputBarOptions _options;
    const std::shared_ptr<ChatRoom> _room;
    ImageUploadController* _images;
    QPointer<OverlayDialog> _animationDialog;
    CategoryScrollPort* _categoryScroll = nullptr;
    // The last device location reported on the bus (the desktop has no location service of its own).
    std::optional<LocationResult> _deviceLocation;
    EventSubscription _locationSubscription;
    bool _isSubmitting = false;
    bool _disposed = false;
    Lifetime _life;
};

