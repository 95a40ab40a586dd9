/*
 * Converts the chat and charge enumerations to positions and back, and turns them and money
 * amounts into display text. The position functions share two templates that rely on the order of
 * EnumNames. The text functions find a text reference in a static table and resolve it through
 * S::current() on each call, so the tables themselves hold no translated strings. The full and
 * short money formatters both end in formatMoneyAutoText and differ from it only in the options
 * and the critical amount they pass.
 */
#include "app/core/network_api/charge/chat_enums.h"

#include "app/generated/l10n.h"
#include "app/utils/currency/format_money.h"
#include "common/utils/locale/locale_texts.h"

#include <algorithm>
#include <iterator>

namespace {

// The number comes from the place in EnumNames, not from a cast of the enumerator, so the order of
// that list decides what the server receives. A value missing from the list would give the list's
// size, which atPosition turns into null.
template <typename E>
int positionOf(E value) {
    const auto& values = EnumNames<E>::values();
    return static_cast<int>(std::ranges::find(values, value) - values.begin());
}

// The inverse of positionOf. The bounds are checked on the signed 64-bit index before the cast, so
// a negative or oversized number gives null instead of an access outside the list. For ChargeKind,
// 2 gives expense and 3 gives null.
template <typename E>
std::optional<E> atPosition(std::optional<qint64> index) {
    const auto& values = EnumNames<E>::values();
    if (!index || *index < 0 || *index >= static_cast<qint64>(values.size())) {
        return std::nullopt;
    }
    return values[static_cast<std::size_t>(*index)];
}

}  // namespace

int ChargeKindExtension::index(ChargeKind kind) {
    return positionOf(kind);
}

std::optional<ChargeKind> ChargeKindExtension::fromIndex(std::optional<qint64> index) {
    return atPosition<ChargeKind>(index);
}

QString ChargeKindExtension::toText(ChargeKind kind) {
    static const EnumTable<ChargeKind, S::Text> texts{
        {ChargeKind::income, &S::income},
        {ChargeKind::expense, &S::expense},
    };
    const S::Text* text = texts.find(kind);
    // `none` has no row in the table, so it takes the enum's name, which does not change with the
    // language.
    return text ? S::current()->text(*text) : enumName(kind);
}

QString ChargeKindExtension::toShortText(ChargeKind kind) {
    static const EnumTable<ChargeKind, S::Text> texts{
        {ChargeKind::income, &S::incomeShort},
        {ChargeKind::expense, &S::expenseShort},
    };
    const S::Text* text = texts.find(kind);
    return text ? S::current()->text(*text) : enumName(kind);
}

// The test against `critical` uses the signed amount and includes equality. With the default of
// 100000, an amount of 100000 takes the compact form, while 99999.99 and -200000 take the money
// form.
QString ChargeKindExtension::formatMoneyAutoText(ChargeKind kind, const std::optional<Money>& amount,
                                                 const MoneyTextOptions& options, const std::optional<Money>& critical) {
    if (!amount) {
        return QStringLiteral("-");
    }
    // Zero has no sign: neither an amount of 0 nor one that shows as 0.00 is "+" or "-".
    const bool showsZero = amount->abs() < Money::fromUnits(5, 3);
    QString sign;
    // The sign stands for the kind, not for the amount: an income of 20 gets "+" and an expense of
    // 20 gets "-". A negative amount gets neither, whatever its kind.
    if (options.withSign && !amount->isNegative() && !showsZero) {
        sign = kind == ChargeKind::income ? QStringLiteral("+") : kind == ChargeKind::expense ? QStringLiteral("-") : QString();
    }
    QString symbol;
    if (options.withSymbol && options.currency) {
        symbol = ChatCurrencyExtension::toSymbol(*options.currency);
        // The blank keeps symbol and sign apart. With "$" as the symbol, an expense of 20 reads "$
        // -20.00", and without a sign "$20.00".
        if (!sign.isEmpty() && !symbol.isEmpty()) {
            symbol += QChar(' ');
        }
    }
    QString codeText;
    if (options.withCode && options.currency) {
        codeText = ChatCurrencyExtension::toText(*options.currency);
        if (!codeText.isEmpty()) {
            codeText.prepend(QChar(' '));
        }
    }
    // The compact form is a display text only, rounded to three places of its unit.
    const QString number =
        critical && *amount >= *critical ? formatNumber(amount->toDouble(), 2, 3) : formatMoney(*amount);
    return symbol + sign + number + codeText;
}

QString ChargeKindExtension::formatMoneyFullText(ChargeKind kind, const std::optional<Money>& amount,
                                                 const MoneyTextOptions& options) {
    // The null must be passed explicitly, since leaving the argument out would bring in the
    // default critical amount of 100000.
    return formatMoneyAutoText(kind, amount, options, std::nullopt);
}

QString ChargeKindExtension::formatMoneyShortText(ChargeKind kind, const std::optional<Money>& amount,
                                                  const std::optional<ChargeCurrency>& currency, bool withSign) {
    // The options not named here keep their defaults, so the symbol is shown and the code is not.
    // An amount of 20 or -100 is compact, and -100.01 takes the money form.
    return formatMoneyAutoText(kind, amount, {.currency = currency, .withSign = withSign}, Money(-100));
}

int ChatMessageTypeExtension::index(ChatMessageType type) {
    return positionOf(type);
}

std::optional<ChatMessageType> ChatMessageTypeExtension::fromIndex(std::optional<qint64> index) {
    return atPosition<ChatMessageType>(index);
}

bool ChatMessageTypeExtension::isMessage(ChatMessageType type) {
    // isStatus is the negation of this test, so `none` counts as a status, and so does a new type
    // until it is listed here.
    static constexpr ChatMessageType written[] = {ChatMessageType::text, ChatMessageType::charge, ChatMessageType::audio,
                                                  ChatMessageType::image, ChatMessageType::video};
    return std::ranges::find(written, type) != std::end(written);
}

ChatInputBarIdleKind ChatInputBarIdleKindExtension::next(ChatInputBarIdleKind kind) {
    return nextEnum(kind);
}

QString ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption option, std::optional<ChargeKind> chargeKind) {
    static const EnumTable<ChargePanelAboveOption, S::Text> names{
        {ChargePanelAboveOption::time, &S::chargePanelTime},
        {ChargePanelAboveOption::desc, &S::chargePanelMemo},
        {ChargePanelAboveOption::member, &S::chargePanelMember},
        {ChargePanelAboveOption::image, &S::chargePanelImage},
        {ChargePanelAboveOption::shop, &S::chargePanelShop},
        {ChargePanelAboveOption::project, &S::chargePanelProject},
        {ChargePanelAboveOption::location, &S::chargePanelLocation},
        {ChargePanelAboveOption::currency, &S::chargePanelCurrency},
        {ChargePanelAboveOption::cashier, &S::chargePanelCashier},
    };
    // The cashier row is named after the side of the money it records.
    static const EnumTable<ChargeKind, S::Text> cashierNames{
        {ChargeKind::expense, &S::chargePanelPayer},
        {ChargeKind::income, &S::chargePanelReceiver},
    };
    // Only the cashier row looks at the kind: income gives the receiver's text and expense the
    // payer's. With no kind, or with `none`, the pointer stays null and the general cashier name
    // is used.
    const S::Text* name =
        option == ChargePanelAboveOption::cashier && chargeKind ? cashierNames.find(*chargeKind) : nullptr;
    if (!name) {
        name = names.find(option);
    }
    return name ? S::current()->text(*name) : enumName(option);
}

QString ChargePanelAboveOptionExtension::toSettingTitle(ChargePanelAboveOption option) {
    // No kind is passed to toName, so the cashier row gets its general name here, as it does in
    // toStatisticsTitle.
    return settingTitle(toName(option));
}

QString ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption option) {
    return statisticsTitle(toName(option));
}
