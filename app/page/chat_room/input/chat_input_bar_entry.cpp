// The entry's values as the panel shows them, and the setters of the panel's rows and options.

#include "app/core/controller/chat_room_controller.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/utils/currency/format_money.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/platform_import/platform_util.h"

// ---- derived values ----

QString ChatInputBarController::chargeMoneyText() const {
    // An entry without an amount is formatted as a default Money, so the panel has a text to show
    // either way.
    return formatMoney(chargeMoney().value_or(Money()));
}

QColor ChatInputBarController::chargeColor() const {
    return getChargeColor(chargeKind()).value_or(QColor(0xFFF6F7F9));
}

// Resolves the entry's key against the room for the current kind; there is no category while the
// ledger is not listed. The key and name getters below build on this and fall back to what the
// entry itself stores.
std::optional<ChargeResponseCategoryItem> ChatInputBarController::chargeCategory() const {
    const auto room = chatRoom();
    if (!room) {
        return std::nullopt;
    }
    return room->getDefaultCategory(chargeKind(), state().chargeCategoryKey());
}

// The resolved category's key goes before the stored one. The stored key is returned when no
// category resolves or when the resolved one carries no key.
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

// The custom time is kept in UTC and turned into local time here; chargeLocalTime and
// chargeTimeText both read it through this getter, so neither converts it again.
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
    // Without a room to ask, CNY stands in, also for chargeCurrency and for the comparison in
    // setChargeCurrency.
    return chargeCurrencyCNY();
}

ChargeCurrency ChatInputBarController::chargeCurrency() const {
    return foreignCurrency().value_or(defaultCurrecny());
}

std::optional<LocationResult> ChatInputBarController::chargeLocation() const {
    if (!chargeLocationEnabled()) {
        return std::nullopt;
    }
    // An edited charge shows the location stored in its entry; a new one takes the last device
    // location, which may still be none.
    return _options.isEditMode ? state().chargeLocation() : _deviceLocation;
}

// On native mobile the option is there in both modes. Elsewhere it appears only when editing a
// charge whose location has both coordinates and a city or a street.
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

// Gives none both when no cashier is chosen and when the chosen id is not among the room's
// members, so chargeCashierHasValue() can be true while this is empty.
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
    // Walking the room's members rather than the ids gives the room's order and leaves out ids the
    // room does not know.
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
        // Only whole units count, whatever the sign: 0.60 is cut to 0 and proves nothing, -1.25 is
        // cut to -1 and counts as 1. A missing total counts as no charge.
        const auto whole = [](const std::optional<Money>& value) {
            return value ? value->rounded(0, Rounding::towardZero).abs() >= Money(1) : false;
        };
        if (statistics->inRowCount().value_or(0) >= 1 || statistics->outRowCount().value_or(0) >= 1 ||
            whole(statistics->inTotalMoney()) || whole(statistics->outTotalMoney())) {
            return true;
        }
    }
    // The messages are searched only when the statistics settle nothing, and only while the room
    // controller is open.
    if (const auto controller = roomController(); controller && controller->isOpen()) {
        for (const ChatMessageItem& message : *controller->messages()) {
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
    // Kind and category key change in one update, so no reported state pairs the new kind with the
    // old kind's key. A kind without a default category clears the key.
    rebuildData([&](ChatInputStateDataBuilder& b) {
        b.chargeKind() = kind;
        b.chargeCategoryKey() = category ? category->categoryKey() : std::nullopt;
    });
}

void ChatInputBarController::setDescText(const std::optional<QString>& text) {
    // The memo lives in the field and in the entry, so both are set; a missing text becomes an
    // empty one in each.
    chargeDescController.setText(text.value_or(QString()));
    rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeDescText() = text.value_or(QString()); });
}

void ChatInputBarController::setDescUnFocus() {
    if (chargeDescFocusNode.hasFocus()) {
        chargeDescFocusNode.unfocus();
    } else {
        // With no focus to give up, an update that changes no field still goes through
        // rebuildData, so the host hears of the call.
        rebuildData([](ChatInputStateDataBuilder&) {});
    }
}

void ChatInputBarController::setChargeCurrency(const std::optional<QString>& code, bool insertFirst) {
    tryVibrate();
    // The ledger's own currency is stored as no foreign currency, and a missing code means the
    // same. Case is ignored: in a CNY ledger "cny" clears the field.
    if (!code || code->compare(defaultCurrecny().code().value_or(QString()), Qt::CaseInsensitive) == 0) {
        rebuildData([](ChatInputStateDataBuilder& b) { b.foreignCurrency() = std::nullopt; });
        return;
    }
    const auto list = getListValues(ChargePanelAboveOption::currency);
    // A code missing from the ledger's currency list is added to it; a listed one is inserted
    // again only when the caller asks with insertFirst.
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
        // Read before the field is cleared, so the answer does not depend on what clearing the
        // field does to the entry. An empty memo gives no toast.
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
        // This option toggles: with members chosen the press clears them, with none chosen it
        // picks everyone in the room.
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
            // Only the kind goes back to now; a custom time stays in the entry and is not touched
            // here.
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

// Edits the caller's list in place, not the entry: with members 3 and 9, the ids 3, 5, 9 become 3,
// 9. While the ledger is not listed no id counts as active, and the list ends up empty.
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
    // The room keeps these lists under the enumerator's name. Reading, setting and inserting must
    // build the key the same way, and a renamed enumerator would look under another key.
    return room->getListValues(enumName(option));
}

void ChatInputBarController::setListValues(ChargePanelAboveOption option, const QStringList& values) {
    // Writing goes through the room controller; without one the values are dropped silently.
    // insertListValue does the same.
    if (const auto controller = roomController()) {
        controller->room()->setListValues(enumName(option), values);
    }
}

void ChatInputBarController::insertListValue(ChargePanelAboveOption option, const QString& value) {
    if (const auto controller = roomController()) {
        controller->room()->insertListValue(enumName(option), value);
    }
}
