#pragma once

#include "app/core/model/popup_menu_item_model.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/home/home_ledger.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class ChatRoom;

// The last-message line of a ledger card: a draft (the whole line red), or an unread prefix with the
// message's text.
struct LastMessageLine {
    bool draft = false;
    QString text;
    bool operator==(const LastMessageLine&) const = default;
};

// A card's background as its ledger's cover text gives it.
struct LedgerCover {
    enum class Kind { none, color, network };
    Kind kind = Kind::none;
    QColor color;
    QString url;
};

// The texts and rules of the home list, apart from drawing.
class HomeLedgerText {
public:
    static constexpr const char* defaultCover = "0xfff6fbf9";

    static LastMessageLine makeLastMessage(const ChatRoom& ledger);
    // "[99+条]", "[7条]", "[7 messages]"; empty for no unread message.
    static QString unreadPrefix(std::optional<qint64> count);
    // The first character upper-cased, the others lower-cased.
    static QString capitalize(const QString& text);

    // A "0x" text is an ARGB colour, an http(s) address a picture; anything else (and a "0x" text that
    // is no number) gives no background. No cover reads as the default colour.
    static LedgerCover parseCover(const std::optional<QString>& cover);
    static LedgerCover coverOf(const ChatRoom& ledger);

    // The stored statistics' range-and-kind title; the kind's wire name without statistics.
    static QString getChargeKindTitle(const std::optional<ChargeOverviewResponseStatistics>& statistics, ChargeKind kind);
    // The value text of a card's total: " —— " when hidden, else the amount, "-" when absent.
    static QString totalValueText(const ChatRoom& ledger, ChargeKind kind);
    // The whole total as the card shows it: the ledger currency's symbol, a blank and the value text
    // (a hidden total keeps its symbol).
    static QString totalText(const ChatRoom& ledger, ChargeKind kind);

    // Create, join, sort and locked ledgers, in this order.
    static QList<PopupMenuItemModel> menuItems();
    // Whether the user may create another ledger.
    static bool canCreateLedger(std::optional<qint64> maxAccountSize, qint64 createFamilyCount);
    static QString ledgerLimitText(qint64 maxAccountSize);
    // The app bar title: the application title, with the number of ledgers in brackets when there are any.
    static QString appBarTitle(const QString& appTitle, qsizetype ledgerCount);
};
