/*
 * Turns the state of a room into what the home page shows: the last-message line, the cover, the
 * totals, and also the page's menu, limit text and title. Nothing is kept between calls. Localised
 * words are read from the current language at the time of the call, so a result stored by a caller
 * has to be fetched again after a language change.
 */
#include "app/page/home/home_ledger_text.h"

#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "common/utils/convert/string_extension.h"
#include "common/utils/locale/locale_texts.h"

namespace {

QString homeUnitText() {
    return S::current()->homeMessagesUnit();
}

// The charge's category in the screen's language from the start. The ledger's tree names it as the
// room's rows do once the room was opened; until the tree is there (a ledger whose room was never
// opened) the name the charge carries is read in the screen's language the same way, with its key.
ChatMessageItem homeShownCategory(const ChatMessageItem& message, const ChatRoom& ledger) {
    // Only a charge that carries a category name whose key the ledger's tree does not know is
    // renamed; any other message is returned as it is.
    const std::optional<ChatMessageChargeItem>& charge = message.chargeItem();
    if (!charge || !charge->categoryName() || ledger.findCategory(charge->categoryKey())) {
        return message;
    }
    const QString shown = ChargeResponseCategoryItemExtension::displayName(charge->categoryName(), charge->categoryKey());
    // rebuild makes a changed copy, and the room's own message keeps the name it came with.
    return message.rebuild([&](ChatMessageItemBuilder& b) {
        b.chargeItem() = charge->rebuild([&](ChatMessageChargeItemBuilder& c) { c.categoryName() = shown; });
    });
}

}  // namespace

// 100 gives 99+ and the unit in brackets, 99 gives the number itself. A missing, zero or negative
// count gives an empty string, so callers can put the prefix in front without a test.
QString HomeLedgerText::unreadPrefix(std::optional<qint64> count) {
    const qint64 n = count.value_or(0);
    if (n > 99) {
        return QStringLiteral("[99+") + homeUnitText() + QLatin1Char(']');
    }
    if (n >= 1) {
        return QLatin1Char('[') + QString::number(n) + homeUnitText() + QLatin1Char(']');
    }
    return {};
}

// Lowers everything after the first character as well: "hello World" becomes "Hello world" and
// "USD" becomes "Usd".
QString HomeLedgerText::capitalize(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// The first case that fits wins: a draft, no message at all, a status message, the user's own
// message, then someone else's. Only the last two carry the unread prefix. The flag in the result
// marks a draft, which the card draws in red.
LastMessageLine HomeLedgerText::makeLastMessage(const ChatRoom& ledger) {
    if (const QString draft = HomeLedger::draft(ledger); !draft.isEmpty()) {
        const QString label = S::current()->homeDraft();
        return {true, QLatin1Char('[') + label + QLatin1Char(']') + draft};
    }
    const std::optional<ChatMessageItem>& last = ledger.lastMessage();
    if (!last) {
        return {};
    }
    const ChatMessageItem& message = *last;
    const ChatMessageType type = message.messageType().value_or(ChatMessageType::none);
    // Status messages read as a sentence, the creator's name joined with the text, so they take no
    // colon and are capitalised as a whole.
    if (ChatMessageTypeExtension::isStatus(type)) {
        const QString text = ChatMessageItemExtension::toText(message, &ledger, std::nullopt, false, true).value_or(QString());
        return {false, capitalize(joinTexts({ChatMessageItemExtension::getCreatorShowName(message, &ledger), text}))};
    }
    const QString prefix = unreadPrefix(ledger.newMsgCount());
    // The category is put in the screen's language before the text is built, and line breaks go
    // before capitalising. The prefix is added afterwards, so its unit keeps its own case.
    const QString text = capitalize(StringExtension::singleLineText(
        ChatMessageItemExtension::toText(homeShownCategory(message, ledger), &ledger, ledger.chatMembers(), false, false,
                                         false)
            .value_or(QString())));
    // An own message shows its sending state in place of a name. A missing send status counts as
    // success and adds no marker.
    if (message.isSender().value_or(false)) {
        QString marker;
        switch (message.sendStatus().value_or(ChatSendStatus::success)) {
            case ChatSendStatus::sending:
                marker = QStringLiteral("⇦ ");
                break;
            case ChatSendStatus::error:
                marker = QStringLiteral("① ");
                break;
            case ChatSendStatus::success:
                break;
        }
        return {false, prefix + marker + text};
    }
    QString name;
    if (message.creator()) {
        // The name comes from the ledger's member list by the creator's id.
        if (const auto member = ledger.getChatMember(message.creator()->memberId())) {
            name = member->name().value_or(QString());
        }
    }
    return {false, prefix + name + QLatin1Char(':') + text};
}

// Takes two forms: "0x" with hexadecimal digits is a colour, an http or https address a picture.
// Other text leaves the result as constructed. A missing and an empty cover both fall back to the
// default one.
LedgerCover HomeLedgerText::parseCover(const std::optional<QString>& cover) {
    const QString text = cover && !cover->isEmpty() ? *cover : QString::fromLatin1(defaultCover);
    LedgerCover result;
    if (text.startsWith(QLatin1String("0x"))) {
        bool ok = false;
        const uint argb = text.mid(2).toUInt(&ok, 16);
        // Ten characters are "0x" and eight digits, all that a 32-bit colour can hold. The leading
        // pair is alpha: "0x80FF0000" is red at alpha 128, and a six-digit value has alpha 0.
        if (ok && text.size() <= 10) {
            result.kind = LedgerCover::Kind::color;
            result.color = QColor::fromRgba(argb);
        }
    } else if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        result.kind = LedgerCover::Kind::network;
        result.url = text;
    }
    return result;
}

// A room whose detail is not there yet gets the default cover as well.
LedgerCover HomeLedgerText::coverOf(const ChatRoom& ledger) {
    const auto& detail = ledger.familyDetail();
    return parseCover(detail ? detail->coverImage() : std::nullopt);
}

QString HomeLedgerText::getChargeKindTitle(const std::optional<ChargeOverviewResponseStatistics>& statistics,
                                           ChargeKind kind) {
    if (statistics) {
        return ChargeOverviewResponseStatisticsExtension::toChargeKindText(*statistics, kind);
    }
    return kind == ChargeKind::income ? QStringLiteral("income") : QStringLiteral("expense");
}

// Hiding is tested before the figures, so a hidden total shows dashes whether or not statistics
// are stored.
QString HomeLedgerText::totalValueText(const ChatRoom& ledger, ChargeKind kind) {
    const bool hidden = kind == ChargeKind::expense ? ledger.hideStatisticsExpense() : ledger.hideStatisticsIncome();
    if (hidden) {
        return QStringLiteral(" —— ");
    }
    std::optional<Money> value;
    // Without stored statistics the value stays empty and does not become zero, so an unknown
    // total is not passed on as a real 0.
    if (const auto& statistics = ledger.statistics()) {
        value = kind == ChargeKind::expense ? statistics->outTotalMoney() : statistics->inTotalMoney();
    }
    // Display only: the formatter takes a double.
    return formatNumber(value ? std::optional<double>(value->toDouble()) : std::nullopt, 2, std::nullopt,
                        QStringLiteral("-"));
}

// A currency without a symbol adds no leading space. A hidden total keeps its symbol in front of
// the dashes.
QString HomeLedgerText::totalText(const ChatRoom& ledger, ChargeKind kind) {
    const QString symbol = ChatCurrencyExtension::toSymbol(ledger.currency());
    const QString value = totalValueText(ledger, kind);
    return symbol.isEmpty() ? value : symbol + QLatin1Char(' ') + value;
}

QList<PopupMenuItemModel> HomeLedgerText::menuItems() {
    const auto s = S::current();
    return {
        PopupMenuItemModel{s->addFamily(), PopupMenuIcon(QStringLiteral("assets/images/charge_add.png")), OperationEnum::add},
        PopupMenuItemModel{s->joinTheFamily(), PopupMenuIcon(QStringLiteral("assets/images/charge_join.png")),
                           OperationEnum::join},
        PopupMenuItemModel{s->sortFamily(), PopupMenuIcon(QStringLiteral("assets/images/charge_sort.png")), OperationEnum::sort},
        PopupMenuItemModel{s->lockedAccountBook(), PopupMenuIcon(PopupMenuGlyph{0xe899}), OperationEnum::locked},
    };
}

// No maximum means no limit. With a maximum of 5, a count of 4 still allows another ledger and a
// count of 5 does not.
bool HomeLedgerText::canCreateLedger(std::optional<qint64> maxAccountSize, qint64 createFamilyCount) {
    return !maxAccountSize || createFamilyCount < *maxAccountSize;
}

QString HomeLedgerText::ledgerLimitText(qint64 maxAccountSize) {
    // replace() works in place, hence the QString made from the translation; each "%s" in it takes
    // the number.
    return QString(S::current()->homeLedgerLimit()).replace(QStringLiteral("%s"), QString::number(maxAccountSize));
}

QString HomeLedgerText::appBarTitle(const QString& appTitle, qsizetype ledgerCount) {
    // An empty list passes no count, so no 0 is handed over for the title.
    return StringExtension::appendExt(appTitle, ledgerCount > 0 ? std::optional<qint64>(ledgerCount) : std::nullopt);
}
