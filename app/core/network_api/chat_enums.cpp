/*
 * Converts charge and chat enums to and from list positions and into display texts, and builds the
 * money texts. Positions come from the order of EnumNames<E>::values(), so positionOf and
 * atPosition belong together: what one writes the other reads back. The money texts run through
 * formatMoneyAutoText; the full and short forms only choose its options and threshold. Labels are
 * looked up at each call, and enumName stands in for constants without a text.
 */
#include "app/core/network_api/chat_enums.h"

#include "app/generated/l10n.h"
#include "app/utils/currency/format_money.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/locale/locale_util.h"


namespace {

// Searches for the value instead of casting it, so the result follows the names list and not the
// constant's number. A value missing from the list gives the list's size, which atPosition
// rejects.
template <typename E>
int positionOf(E value) {
    const auto& values = EnumNames<E>::values();
    return static_cast<int>(std::ranges::find(values, value) - values.begin());
}

template <typename E>
std::optional<E> atPosition(std::optional<qint64> index) {
    const auto& values = EnumNames<E>::values();
    // With five values, 0 to 4 are accepted; -1, 5 and an absent index give an empty result. The
    // check comes before the cast to size_t, which would turn a negative index into a huge one.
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
    switch (kind) {
        case ChargeKind::income:
            return S::income();
        case ChargeKind::expense:
            return S::expense();
        case ChargeKind::none:
            break;
    }
    return enumName(kind);
}

QString ChargeKindExtension::toShortText(ChargeKind kind) {
    switch (kind) {
        case ChargeKind::income:
            return S::incomeShort();
        case ChargeKind::expense:
            return S::expenseShort();
        case ChargeKind::none:
            break;
    }
    return enumName(kind);
}

// Pieces are joined as symbol, sign, number, code. An absent amount gives "-" alone, whatever the
// options say. With a critical value, amounts at or above it use formatNumber and smaller ones
// formatMoney; without one, formatMoney is used throughout.
QString ChargeKindExtension::formatMoneyAutoText(ChargeKind kind, const std::optional<Money>& amount,
                                                 const MoneyTextOptions& options, const std::optional<Money>& critical) {
    if (!amount) {
        return QStringLiteral("-");
    }
    QString sign;
    // A negative amount gets no sign here, whatever its kind; an income of -5 is not given a "+".
    if (options.withSign && !amount->isNegative()) {
        sign = kind == ChargeKind::income ? QStringLiteral("+") : kind == ChargeKind::expense ? QStringLiteral("-") : QString();
    }
    QString symbol;
    if (options.withSymbol && options.currency) {
        symbol = ChatCurrencyExtension::toSymbol(*options.currency);
        // The space is added only when symbol and sign are both there: a symbol "$" with an
        // expense sign gives "$ -" before the number, and without a sign "$" touches the number.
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
    return formatMoneyAutoText(kind, amount, options, std::nullopt);
}

QString ChargeKindExtension::formatMoneyShortText(ChargeKind kind, const std::optional<Money>& amount,
                                                  const std::optional<ChargeCurrency>& currency, bool withSign) {
    return formatMoneyAutoText(kind, amount, {.currency = currency, .withSign = withSign}, Money(-100));
}

int ChatMessageTypeExtension::index(ChatMessageType type) {
    return positionOf(type);
}

std::optional<ChatMessageType> ChatMessageTypeExtension::fromIndex(std::optional<qint64> index) {
    return atPosition<ChatMessageType>(index);
}

bool ChatMessageTypeExtension::isMessage(ChatMessageType type) {
    switch (type) {
        case ChatMessageType::text:
        case ChatMessageType::charge:
        case ChatMessageType::audio:
        case ChatMessageType::image:
        case ChatMessageType::video:
            return true;
        // A constant not listed above counts as no message, so a newly added type has to be listed
        // to count as one.
        default:
            return false;
    }
}

ChatInputBarIdleKind ChatInputBarIdleKindExtension::next(ChatInputBarIdleKind kind) {
    return nextEnum(kind);
}

QString ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption option, std::optional<ChargeKind> chargeKind) {
    const bool zh = LocaleUtil::isZH();
    const auto pick = [zh](const char* chinese, const char* english) {
        return QString::fromUtf8(zh ? chinese : english);
    };
    switch (option) {
        case ChargePanelAboveOption::time:
            return pick("时间", "Time");
        case ChargePanelAboveOption::desc:
            return pick("备注", "Memo");
        case ChargePanelAboveOption::member:
            return pick("成员", "Member");
        case ChargePanelAboveOption::image:
            return pick("图片", "Image");
        case ChargePanelAboveOption::shop:
            return pick("商家", "Shop");
        case ChargePanelAboveOption::project:
            return pick("项目", "Project");
        case ChargePanelAboveOption::location:
            return pick("位置", "Location");
        case ChargePanelAboveOption::currency:
            return pick("货币", "Currency");
        case ChargePanelAboveOption::cashier:
            // Comparing an empty optional with a constant gives false, so an absent kind, like
            // none, ends at the neutral word.
            if (chargeKind == ChargeKind::expense) {
                return pick("付款人", "Payer");
            }
            if (chargeKind == ChargeKind::income) {
                return pick("收款人", "Receiver");
            }
            return pick("收付款人", "Cashier");
    }
    return enumName(option);
}

QString ChargePanelAboveOptionExtension::toSettingTitle(ChargePanelAboveOption option) {
    return settingTitle(toName(option));
}

QString ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption option) {
    return statisticsTitle(toName(option));
}
