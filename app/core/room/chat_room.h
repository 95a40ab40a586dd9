#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/chat/chat_room_counter.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/expected.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChatRoomController;
class StorageBase;
class StorageValue;

// One ledger of the signed-in user seen as a chat room: one object per ledger for as long as the
// user stays signed in (the room data manager makes it once and updates it in place), so whoever
// holds it sees the same state, the in-memory flags below included. Its values live in the user's
// three key-value boxes under keys that start with the ledger id ("12_counter"), so they survive
// restarts. The room reads each of its ledger's values from its box once, keeps it typed, and writes
// every change through to the box (the box's memory at once; the box writes itself to disk), so a
// getter costs no decoding. The room never opens, saves or closes a box: the room data manager does.
//
// The room holds all of its ledger: its message list (the user's messages of the ledger, made with
// the room) and, once a screen asked for it, its room controller, which the room alone owns (the
// controller refers back to the room without owning it; whoever keeps the controller keeps the room,
// see ChatController::getChatRoomController). One lookup of the room finds them; the controller goes
// with the room. Whether the ledger is in the user's ledger list now is the room's `listed` flag,
// which the room data manager keeps.
//
// The room announces its own changes, after they are stored, by what changed: the counter, the last
// message, the ledger's detail, the category tree, the totals, the view settings (background and
// hidden totals) and the saved input bar.
//
// A ledger whose detail is not stored (or that no longer lists the user) is a normal state: `me`
// is none, `myMemberId` 0, and rights over other members' items are refused until the detail is
// known. `checkCanSend` is the send path's check.
// Why the user may not send in a ledger.
enum class SendRefusal { detailNotLoaded, notMember };

class ChatRoom : public QObject, public ChatRoomInfo {
    Q_OBJECT
public:
    static constexpr int kListValuesMaxCount = 30;
    static constexpr int kCurrencyListMaxCount = 10;

    // `userId` is the user whose message cache the room's list reads and writes.
    ChatRoom(qint64 familyId, std::shared_ptr<StorageBase> valuesBox, std::shared_ptr<StorageBase> categoryBox,
             std::shared_ptr<StorageBase> familyBox, qint64 userId = 0);
    ~ChatRoom() override;

    // ---- the ledger's parts ----
    // The room's message list, for the room's life.
    const std::shared_ptr<ChatMessageList>& messages() const { return _messages; }
    // The room's controller; none until the chat controller made one.
    ChatRoomController* controller() const { return _controller.get(); }
    // The room becomes the controller's only owner (the chat controller hands out links that keep
    // the room instead); none lets go of it.
    void setController(std::shared_ptr<ChatRoomController> controller) { _controller = std::move(controller); }
    // Whether the ledger is in the user's ledger list now (set by the room data manager). A room
    // that is not listed keeps its messages and controller for a ledger that comes back.
    bool listed() const { return _listed; }
    void setListed(bool listed) {
        _listed = listed;
        if (listed) {
            _draftDropped = false;
        }
    }
    // The user left the ledger, or lost it: the unsent text of its input bar goes, and none is kept
    // until the ledger is listed again (a screen closing after the leave saves none).
    void dropDraft();

    // ---- ChatRoomInfo ----
    qint64 familyId() const override { return _familyId; }
    const std::optional<FamilyResponseDetail>& familyDetail() const override;
    std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>& key) const override;
    std::optional<ChargeResponseCategoryItem> getCategoryParentBig(const std::optional<QString>& key) const override;

    const std::shared_ptr<StorageBase>& valuesBox() const { return _valuesBox; }
    const std::shared_ptr<StorageBase>& categoryBox() const { return _categoryBox; }
    const std::shared_ptr<StorageBase>& familyBox() const { return _familyBox; }

    // ---- state of this run only ----
    // No older messages left on the server (set by the chat controller; cleared only by a rebuild).
    bool reachedFirstPage = false;
    // Message-list answers that brought messages or statistics for this room.
    qint64 remoteLoadCount = 0;
    // When the detail was last stored; the family controller refetches it when it is too old.
    QDateTime familyDetailTime = initialTime();
    bool categoriesLoaded = false;
    QDateTime categoriesTime = initialTime();
    // Back to the state of a new room (the data manager's rebuild of its list, a ledger that comes
    // back into it): the detail and the categories count as not loaded, older pages may be asked for
    // again, no answer is counted.
    void restartRunState() {
        reachedFirstPage = false;
        remoteLoadCount = 0;
        familyDetailTime = initialTime();
        categoriesLoaded = false;
        categoriesTime = initialTime();
    }

    // 1 January 2000, 00:00 local time: "long ago" for the freshness times above.
    static QDateTime initialTime();

    // ---- stored values ----
    // The stored counter, or an empty one.
    ChatRoomCounter counter() const;
    void setCounter(const ChatRoomCounter& counter);
    qint64 maxMsgId() const;
    qint64 readMsgId() const;
    qint64 newMsgCount() const;
    // Keeps the counter's other fields.
    void setMaxMsgId(qint64 maxMsgId);

    const std::optional<ChatMessageItem>& lastMessage() const;
    void setLastMessage(const ChatMessageItem& message);

    void setFamilyDetail(const FamilyResponseDetail& detail);

    std::optional<ChargeResponseCategoryList> categories() const;
    // Also forgets the key lookups of the previous tree.
    void setCategories(const ChargeResponseCategoryList& categories);

    const std::optional<ChargeOverviewResponseStatistics>& statistics() const;
    void setStatistics(const ChargeOverviewResponseStatistics& statistics);
    // Statistics by range index text ("0" to "5"); the home statistics bar reads them back.
    const std::optional<ChargeOverviewStatisticsMap>& statisticsMap() const;
    void setStatisticsMap(const ChargeOverviewStatisticsMap& statisticsMap);
    // Both at once, announced once (not at all when they are the stored ones).
    void setStatistics(const ChargeOverviewResponseStatistics& statistics,
                       const ChargeOverviewStatisticsMap& statisticsMap);

    std::optional<QString> chatBackground() const;
    // None clears it.
    void setChatBackground(const std::optional<QString>& address);
    bool hideStatisticsIncome() const;
    void setHideStatisticsIncome(bool hide);
    bool hideStatisticsExpense() const;
    void setHideStatisticsExpense(bool hide);
    // One value per user, shared by all ledgers.
    int statisticsTabIndex() const;
    void setStatisticsTabIndex(int index);
    int statisticsAAShareTabIndex() const;
    void setStatisticsAAShareTabIndex(int index);

    // ---- recent values of the charge panel's options ----
    // The stored list of the option `name` (its built-in defaults in the current language when
    // nothing readable is stored; empty for an option without defaults), cut to `maxCount` entries
    // unless `maxCount` is below 1.
    QStringList getListValues(const QString& name, int maxCount = kListValuesMaxCount) const;
    // Puts `value` first (moved when present), at most 30 entries; nothing for an empty value.
    void insertListValue(const QString& name, const QString& value);
    // Stores the list and tells the option's listeners (optionFieldUpdate with the name).
    void setListValues(const QString& name, const QStringList& values);
    QStringList shops() const;
    QStringList projects() const;
    // The currency codes of the pickers: the ledger's currency first, then the stored list, at most 10.
    QStringList getCurrencyList() const;
    // Puts the user's `text` for one entry of an option's list in place of `oldValue` (first, as a
    // new entry, when `oldValue` is none or no longer listed); false for an empty text, which changes
    // nothing. Without `updateList` the list is left as it is and a non-empty text is accepted.
    bool doEditListValuesItem(ChargePanelAboveOption option, std::optional<QString> oldValue, const QString& text,
                              bool updateList = true);

    // ---- the ledger's currency and time zone ----
    QString currencyText() const;
    QString currencySymbol() const;
    QString currencyName() const;
    // Minutes east of UTC; none without a detail or zone.
    std::optional<int> timeZone() const;
    QString timeZoneText() const;
    // Whether the ledger's zone differs from the device's offset now (also without a detail).
    bool timeZoneDifferent() const;
    // The warning naming the ledger's zone, then the device's.
    QString timeZoneWaring() const;

    // ---- members and rights ----
    // The signed-in user's member in the stored detail (a removed one included); none without a
    // detail or such a member.
    std::optional<FamilyResponseMember> me() const;
    qint64 myMemberId() const;
    // The user's member when sending from this ledger is possible; otherwise why not. The send path
    // asks before it makes a message and tells the user the refusal's text.
    Expected<FamilyResponseMember, SendRefusal> checkCanSend() const;
    // A new message of the user's in this ledger, by the user's member, stamped now: a charge with
    // `chargeItem`, else a text; a fresh guid unless one is given. Or why the user may not post here.
    Expected<ChatMessageItem, SendRefusal> newOwnMessage(QString text,
                                                         std::optional<ChatMessageChargeItem> chargeItem = std::nullopt,
                                                         std::optional<QString> guid = std::nullopt) const;
    static QString refusalText(SendRefusal refusal);
    // Active members; every member (removed ones included); the ids of every member.
    QList<FamilyResponseMember> members() const;
    QList<FamilyResponseMember> totalMembers() const;
    QList<qint64> memberIds() const;
    // "All" for an id below 1 with `allMembers`, "none" without; else the member's name or the id.
    QString getMemberName(bool allMembers, std::optional<qint64> memId,
                          const std::optional<FamilyResponseMember>& member = std::nullopt) const;
    // Whether the user's member (`me`: the active one, else one of a membership left) is a manager;
    // false while the detail is unknown.
    bool isAdminUser() const;
    bool userIsAdmin() const;
    // Managers always; the others unless only the creator may invite. Refused while the detail is
    // unknown.
    bool canEditMember() const;
    QString familyName() const;

    // ---- the unread counter and the last message ----
    bool hasNewMessage() const;
    // Counts the unread messages of a batch; changed when the unread count moved, else none.
    OperationEnum counterAddMessages(const std::vector<ChatMessageItem>& messages);
    // Everything up to `msgId` (or further, when already read further) is read; changed when
    // there were unread messages, else none.
    OperationEnum counterReadAll(qint64 msgId);
    // Keeps `message` as the last message when it is the stored one again, not yet numbered
    // (being sent) or newer than every message counted so far.
    void updateLastMessage(const ChatMessageItem& message);
    std::optional<QDateTime> lastMessageTime() const;
    QString lastMessageTimeText() const;

    // ---- the saved input bar ----
    QString chatInputStateDataKey() const;
    std::optional<ChatInputStateData> inputStateData() const;
    void setInputStateData(const ChatInputStateData& state);
    std::optional<QString> lastInputDarft() const;
    // Shows the option first (and as the last active one) or hides it; whether anything changed.
    bool setAboveOptionVisible(ChargePanelAboveOption option, bool visible);

    // ---- categories ----
    std::optional<ChargeResponseCategoryItem> getDefaultCategory(ChargeKind chargeKind,
                                                                 const std::optional<QString>& categoryKey) const;
    // The display name of a category key; with `withParent` the big category's name in front.
    QString getCategoryName(const std::optional<QString>& key, const QHash<QString, QString>* nameMap = nullptr,
                            bool withParent = false, const std::optional<QString>& defaultName = std::nullopt) const;

    // ---- changes pushed by the server ----
    // A message of this ledger changed or withdrawn elsewhere, as the server's event told it, whether
    // or not the room's message store holds it (lists of other ranges follow these).
    void announcePushedChange(const ChatMessageItem& message);
    // `kind`: statusMessageDelete or statusRecalled.
    void announcePushedRemoval(qint64 msgId, ChatMessageType kind);

    // What a change touched, told together with the change's own signal by `changed`.
    enum Aspect {
        Counter = 0x01,
        LastMessage = 0x02,
        Detail = 0x04,
        Categories = 0x08,
        Statistics = 0x10,
        ViewSettings = 0x20,
        InputState = 0x40,
    };
    Q_DECLARE_FLAGS(Aspects, Aspect)
    Q_FLAG(Aspects)

Q_SIGNALS:
    // Any of the changes below, as one signal: for whoever follows many rooms with one connection.
    void changed(ChatRoom::Aspects what);
    void counterChanged();
    void lastMessageChanged();
    void detailChanged();
    // A new category tree: names and icons of categories may have changed.
    void categoriesChanged();
    // The cached totals (and those by range).
    void statisticsChanged();
    // The chat background or a hidden total.
    void viewSettingsChanged();
    // The saved input bar (its draft).
    void inputStateChanged();
    // See announcePushedChange and announcePushedRemoval.
    void pushedChange(const ChatMessageItem& message);
    void pushedRemoval(qint64 msgId, ChatMessageType kind);

private:
    // A value of the ledger, read from its box at the first ask and kept typed from then on.
    template <typename T>
    struct Slot {
        bool loaded = false;
        std::optional<T> value;
    };
    template <typename T, typename Read>
    const std::optional<T>& _load(Slot<T>& slot, const std::shared_ptr<StorageBase>& box, const QString& key,
                                  Read read) const;
    template <typename T>
    const std::optional<T>& _load(Slot<T>& slot, const std::shared_ptr<StorageBase>& box, const QString& key) const;
    // Keeps the value and writes it through to the box.
    template <typename T>
    void _store(Slot<T>& slot, const std::shared_ptr<StorageBase>& box, const QString& key, const T& value,
                StorageValue stored);

    QString _key(const char* suffix) const;
    void _writeStatisticsMap(const ChargeOverviewStatisticsMap& statisticsMap);

    qint64 _familyId;
    std::shared_ptr<StorageBase> _valuesBox;
    std::shared_ptr<StorageBase> _categoryBox;
    std::shared_ptr<StorageBase> _familyBox;
    std::shared_ptr<ChatMessageList> _messages;
    // The only owner of the controller (never copied out): the controller goes with the room.
    std::shared_ptr<ChatRoomController> _controller;
    // After a new detail: the stored totals of its statistics range, when the range changed.
    void _followStatisticsRange(const FamilyResponseDetail& detail);
    bool _listed = false;
    bool _draftDropped = false;
    // Category lookups by key over the stored tree; emptied when a new tree is stored.
    mutable ChargeCategoryKeyMap _categoryKeyCache;
    // The ledger's values as last read or written.
    mutable Slot<ChatRoomCounter> _counter;
    mutable Slot<ChatMessageItem> _lastMessage;
    mutable Slot<FamilyResponseDetail> _detail;
    mutable Slot<ChargeResponseCategoryList> _categories;
    mutable Slot<ChargeOverviewResponseStatistics> _statistics;
    mutable Slot<ChargeOverviewStatisticsMap> _statisticsMap;
    mutable Slot<QString> _chatBackground;
    mutable Slot<bool> _hideIncome;
    mutable Slot<bool> _hideExpense;
    mutable Slot<ChatInputStateData> _inputState;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ChatRoom::Aspects)

// The room when its ledger is in the user's ledger list now, else none: for a reader that shows or
// changes listed ledgers only (the room directory finds a ledger's room, listed or not).
inline std::shared_ptr<ChatRoom> listedOnly(std::shared_ptr<ChatRoom> room) {
    return room && room->listed() ? std::move(room) : nullptr;
}
