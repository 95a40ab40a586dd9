#pragma once

#include "app/core/init/app_context.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/page/chat_room/view/chat_input_port.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class RoomTimeZoneStrip;
class AppBarNormal;
class ChatController;
class ChatMessageListView;
class ChatRoom;
class ChatTimelineModel;
class ChatRoomController;
class ChatRoomScrollTracker;
class ChatRowRoom;
class ChatStatisticsBar;
class FamilyController;
class QLabel;
class RoomJumper;
class QVBoxLayout;

// The screen of one ledger as a conversation: the app bar with the ledger's name and member count,
// the ledger's totals, a time-zone warning when the ledger's zone differs from the device's, the
// messages with the newest at the bottom and a pill that jumps to the first unread one, and the
// ledger's input bar at the bottom (made by the registered ChatRoomInputBars; the slot stays empty
// without one). The list follows the room's message store row by row; the rest follows what the
// room announces (its totals, view settings, detail and categories). A send of the room that
// failed is shown once.
//
// Opened by the route "/chatroom" (parameters familyId and from) or embedded by the desktop home for
// the active ledger with from "group", where it follows the ledger chosen in the home's list.
class ChatRoomPage : public QWidget {
public:
    static constexpr int kJumperTop = 20;
    static constexpr int kJumperHeight = 30;

    // Works with the chat and ledgers of `services` (their rooms come from the chat's room directory).
    // Without a ledger id the route's parameters are read. With `keepInput` the ledger's input bar
    // opens as it was left (the room moved to the window's other layout: an open charge panel stays
    // open), where an opening from the home list starts idle.
    ChatRoomPage(const AppContext& services, std::optional<qint64> familyId, std::optional<QString> from = std::nullopt,
                 QWidget* parent = nullptr, bool keepInput = false);
    explicit ChatRoomPage(const AppContext& services, QWidget* parent = nullptr);
    ~ChatRoomPage() override;

    // Opens ledger `familyId` (else this screen's): false when it has no room; nothing new when it is
    // the one open (unless `fromInit`).
    bool openFamily(std::optional<qint64> familyId = std::nullopt, bool fromInit = false);
    // Saves the input bar's state and leaves the ledger, while it is still the active one.
    void closeFamily();
    // Escape's first duty: closes what the room has open, innermost first (the memo's or the text
    // field's typing, then the charge panel); false when nothing is open. Home's prompt to quit and
    // leaving the page come only after.
    bool closeInnermost(bool autoRepeat = false);
    void clickGotoSetting();

    // A recognised sentence: a charge opens the panel, anything else is sent as a text.
    QCoro::Task<bool> onSubmitSpeechInput(QString text);
    // The row action callback of every row.
    QCoro::Task<bool> onItemAction(ChatMessageItem message, OperationEnum action);

    // For a caller (the tests) that makes input bars of its own; the registered maker otherwise.
    void setInputBarMaker(ChatRoomInputBars maker);
    // The place of the input bar under the list.
    QWidget* inputBarSlot() const { return _inputSlot; }

    qint64 familyId() const;
    bool isFromGroup() const;
    const std::shared_ptr<ChatRoomController>& roomController() const { return _roomController; }
    const std::shared_ptr<ChatInputPort>& inputBarController() const { return _inputBar; }
    ChatMessageListView* listView() const { return _list; }
    ChatStatisticsBar* statisticsBar() const { return _statisticsBar; }
    AppBarNormal* appBar() const { return _appBar; }
    const ChatRoomViewConfig& viewConfig() const { return _viewConfig; }
    bool showFloatJumper() const { return _showFloatJumper; }
    int newMessageCount() const { return _newMessageCount; }
    // "<n>条新消息" while shown, else empty.
    QString jumperText() const;
    QWidget* jumper() const;
    RoomTimeZoneStrip* timeZoneStrip() const;
    QString titleText() const;
    // Opens the message menu of a row as a long press at the middle of its content does.
    void openMessageMenu(int viewIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _build();
    void _rebuild();
    // What the room announces, shown where it shows.
    // Each with the listed room of the ledger shown (none without one).
    void _showLedger(const ChatRoom* room);
    void _showViewSettings(const ChatRoom* room);
    void _showTotals(const ChatRoom* room);
    void _followRoom(const std::shared_ptr<ChatRoom>& room);
    void _unfollowRoom();
    // The name and member count of the active ledger, else of `room`'s.
    void _refreshTitle(const ChatRoom* room);
    void _placeJumper();
    void _focusList();
    void _followActiveLedger();
    // The back button shows in the phone layout only, and follows the window as it changes shape.
    void _followLayout();
    void _setInputBar(ChatRoomInputBar bar);
    void _onRowTap(int index, const struct RowHitArea& hit, QPoint globalPos);
    void _onRowMenu(int index, QRect contentGlobal, QPoint globalPos);
    QCoro::Task<void> _showMenu(ChatMessageItem message, QRect contentGlobal, QPoint globalPos);
    void _setIdle();
    // A list shorter than its window, in a room whose first message has not come, loads the page
    // of older messages by itself, again once that one came, until the rows fill the window or the
    // ledger's first message came. Checked once the list laid out what changed.
    void _queueFillWindow();
    void _fillWindow();
    QCoro::Task<void> _loadToFillWindow(std::shared_ptr<ChatRoomController> controller);

    ChatController* const _chat;
    FamilyController* const _families;
    std::optional<qint64> _givenFamilyId;
    std::optional<QString> _givenFrom;
    // The first opening keeps the saved input state as it was (see the constructor).
    bool _keepInput = false;
    qint64 _routeFamilyId = -1;
    QString _routeFrom;

    ChatRoomViewConfig _viewConfig;
    std::shared_ptr<const ChatRowRoom> _rowRoom;
    std::shared_ptr<ChatRoomController> _roomController;
    std::shared_ptr<ChatInputPort> _inputBar;
    QPointer<QWidget> _inputWidget;
    std::optional<ChatRoomInputBars> _maker;
    bool _showFloatJumper = false;
    int _newMessageCount = 0;
    Rx<bool> _titleBusy{false};

    AppBarNormal* _appBar = nullptr;
    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    ChatStatisticsBar* _statisticsBar = nullptr;
    RoomTimeZoneStrip* _timeZoneStrip = nullptr;
    QWidget* _messageArea = nullptr;
    ChatMessageListView* _list = nullptr;
    RoomJumper* _jumper = nullptr;
    QWidget* _inputSlot = nullptr;
    QVBoxLayout* _inputLayout = nullptr;
    std::unique_ptr<ChatRoomScrollTracker> _tracker;
    ChatTimelineModel* _timeline = nullptr;
    QList<QMetaObject::Connection> _roomConnections;
    bool _fillQueued = false;
    Lifetime _life;
};
