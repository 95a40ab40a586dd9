#pragma once

#include "app/core/network_api/charge/charge_currency.h"
#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <optional>

// The enumerations shared by chat messages, charges, the input bar and the charge panel. In JSON
// they travel by name; ChatMessageType and ChargeKind also travel to the server as their position.

enum class ChatSendStatus { sending, error, success };
QB_ENUM_NAMES(ChatSendStatus, sending, error, success)

enum class ChatMessageType {
    none,
    text,
    audio,
    image,
    video,
    charge,
    statusMessageUpdate,
    statusMessageDelete,
    statusFamilyChanged,
    statusCategoryChanged,
    statusStatistics,
    statusRecalled,
    statusUnread,
    status,
};
QB_ENUM_NAMES(ChatMessageType, none, text, audio, image, video, charge, statusMessageUpdate, statusMessageDelete,
              statusFamilyChanged, statusCategoryChanged, statusStatistics, statusRecalled, statusUnread, status)

enum class ChargeKind { none, income, expense };
QB_ENUM_NAMES(ChargeKind, none, income, expense)

enum class ChargeTimeKind { now, yestoday, beforeYestoday, custom };
QB_ENUM_NAMES(ChargeTimeKind, now, yestoday, beforeYestoday, custom)

enum class ChatInputBarKind { idle, working };
QB_ENUM_NAMES(ChatInputBarKind, idle, working)

enum class ChatInputBarIdleKind { text, speech };
QB_ENUM_NAMES(ChatInputBarIdleKind, text, speech)

enum class ChatInputBarWorkingKind { text, speech, charge };
QB_ENUM_NAMES(ChatInputBarWorkingKind, text, speech, charge)

enum class ChargePanelAboveOption { time, member, desc, image, shop, project, location, currency, cashier };
QB_ENUM_NAMES(ChargePanelAboveOption, time, member, desc, image, shop, project, location, currency, cashier)

// How a money text is put together; see ChargeKindExtension::formatMoneyAutoText.
struct MoneyTextOptions {
    std::optional<ChargeCurrency> currency;
    bool withCode = false;
    bool withSign = true;
    bool withSymbol = true;
};

class ChargeKindExtension {
public:
    static int index(ChargeKind kind);
    // None for null and outside 0..2.
    static std::optional<ChargeKind> fromIndex(std::optional<qint64> index);
    // "收入" / "Income", "支出" / "Expense"; the name for none.
    static QString toText(ChargeKind kind);
    static QString toShortText(ChargeKind kind);

    // symbol + sign + number + code text. From `critical` up the number is the compact form
    // (万/亿, k/m), below it the money form "#,##0.00"; no `critical` keeps the money form. A null
    // amount gives "-".
    static QString formatMoneyAutoText(ChargeKind kind, const std::optional<Money>& amount,
                                       const MoneyTextOptions& options = {},
                                       const std::optional<Money>& critical = Money(100000));
    // Always the money form.
    static QString formatMoneyFullText(ChargeKind kind, const std::optional<Money>& amount,
                                       const MoneyTextOptions& options = {});
    // The compact form from -100 up, so only amounts below -100 take the money form.
    static QString formatMoneyShortText(ChargeKind kind, const std::optional<Money>& amount,
                                        const std::optional<ChargeCurrency>& currency = std::nullopt,
                                        bool withSign = true);
};

class ChatMessageTypeExtension {
public:
    static int index(ChatMessageType type);
    // None for null and outside 0..13.
    static std::optional<ChatMessageType> fromIndex(std::optional<qint64> index);
    // Written by a user: text, charge, audio, image, video.
    static bool isMessage(ChatMessageType type);
    static bool isStatus(ChatMessageType type) { return !isMessage(type); }
};

class ChatInputBarIdleKindExtension {
public:
    // text -> speech -> text.
    static ChatInputBarIdleKind next(ChatInputBarIdleKind kind);
};

class ChargePanelAboveOptionExtension {
public:
    // The row's name in the current locale's language; the cashier row is named by the charge kind.
    static QString toName(ChargePanelAboveOption option, std::optional<ChargeKind> chargeKind = std::nullopt);
    static QString toSettingTitle(ChargePanelAboveOption option);
    static QString toStatisticsTitle(ChargePanelAboveOption option);
};
