#include "app/core/network_api/charge/chat_enums.h"

#include "app/generated/l10n.h"
#include "app/utils/currency/format_money.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/locale/locale_util.h"

#include <algorithm>
#include <iterator>


namespace {

using Text = QString (*)();

// A display name in both languages.
struct ZhEn {
    const char* zh;
    const char* en;
};

template <typename E>
int positionOf(E value) {
    const auto& values = EnumNames<E>::values();
    return static_cast<int>(std::ranges::find(values, value) - values.begin());
}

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
    static const EnumTable<ChargeKind, Text> texts{
        {ChargeKind::income, [] { return S::current()->income(); }},
        {ChargeKind::expense, [] { return S::current()->expense(); }},
    };
    const Text* text = texts.find(kind);
    return text ? (*text)() : enumName(kind);
}

QString ChargeKindExtension::toShortText(ChargeKind kind) {
    static const EnumTable<ChargeKind, Text> texts{
        {ChargeKind::income, [] { return S::current()->incomeShort(); }},
        {ChargeKind::expense, [] { return S::current()->expenseShort(); }},
    };
    const Text* text = texts.find(kind);
    return text ? (*text)() : enumName(kind);
}

QString ChargeKindExtension::formatMoneyAutoText(ChargeKind kind, const std::optional<Money>& amount,
                                                 const MoneyTextOptions& options, const std::optional<Money>& critical) {
    if (!amount) {
        return QStringLiteral("-");
    }
    QString sign;
    if (options.withSign && !amount->isNegative()) {
        sign = kind == ChargeKind::income ? QStringLiteral("+") : kind == ChargeKind::expense ? QStringLiteral("-") : QString();
    }
    QString symbol;
    if (options.withSymbol && options.currency) {
        symbol = ChatCurrencyExtension::toSymbol(*options.currency);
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
    static constexpr ChatMessageType written[] = {ChatMessageType::text, ChatMessageType::charge, ChatMessageType::audio,
                                                  ChatMessageType::image, ChatMessageType::video};
    return std::ranges::find(written, type) != std::end(written);
}

ChatInputBarIdleKind ChatInputBarIdleKindExtension::next(ChatInputBarIdleKind kind) {
    return nextEnum(kind);
}

QString ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption option, std::optional<ChargeKind> chargeKind) {
    static const EnumTable<ChargePanelAboveOption, ZhEn> names{
        {ChargePanelAboveOption::time, {"时间", "Time"}},
        {ChargePanelAboveOption::desc, {"备注", "Memo"}},
        {ChargePanelAboveOption::member, {"成员", "Member"}},
        {ChargePanelAboveOption::image, {"图片", "Image"}},
        {ChargePanelAboveOption::shop, {"商家", "Shop"}},
        {ChargePanelAboveOption::project, {"项目", "Project"}},
        {ChargePanelAboveOption::location, {"位置", "Location"}},
        {ChargePanelAboveOption::currency, {"货币", "Currency"}},
        {ChargePanelAboveOption::cashier, {"收付款人", "Cashier"}},
    };
    // The cashier row is named after the side of the money it records.
    static const EnumTable<ChargeKind, ZhEn> cashierNames{
        {ChargeKind::expense, {"付款人", "Payer"}},
        {ChargeKind::income, {"收款人", "Receiver"}},
    };
    const ZhEn* name = option == ChargePanelAboveOption::cashier && chargeKind ? cashierNames.find(*chargeKind) : nullptr;
    if (!name) {
        name = names.find(option);
    }
    if (!name) {
        return enumName(option);
    }
    return QString::fromUtf8(LocaleUtil::isZH() ? name->zh : name->en);
}

QString ChargePanelAboveOptionExtension::toSettingTitle(ChargePanelAboveOption option) {
    return settingTitle(toName(option));
}

QString ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption option) {
    return statisticsTitle(toName(option));
}
