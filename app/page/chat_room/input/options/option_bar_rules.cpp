/*
 * Decides, without touching a widget, which option rows show, what a tap on a button does to them
 * and what text each button carries. calcMaxShowOptions turns the window's height into a row
 * count, and canShow and toggle must both be given that same count, as it also selects the
 * single-row rule. In the active list the newest option stands first, and its place there decides
 * whether its row fits. Several button texts ask hasValue first and fall back to the option's
 * plain text.
 */
#include "app/page/chat_room/input/options/option_bar_rules.h"

#include "app/utils/location/result/location_result.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/utils/platform_import/platform_util.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int kOptionCount = 9;
constexpr double kTopReserve = 48;
constexpr double kPanelReserve = 300;
constexpr double kSecondReserve = 43;
constexpr double kBottomReserve = 92;
constexpr double kTimeZoneStrip = 24;
constexpr double kInputRow = 43;

QString sentenceCase(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    // "TODAY" becomes "Today", while "5 MAY" becomes "5 may", as its first character is a digit.
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString locationText(const ChatInputBarController& controller) {
    const std::optional<LocationResult> place = controller.chargeLocation();
    // An entry being edited shows its own place or nothing; the locating and permission texts are
    // for a new one.
    if (controller.isEditMode()) {
        return place ? LocationResultExtension::addressKey(*place) : QString();
    }
    if (!place || !LocationResultExtension::hasValue(*place)) {
        if (ChargeOptionRules::hasLocatingPermission()) {
            return S::current()->optionLocating();
        }
        return S::current()->optionNoPermission();
    }
    return LocationResultExtension::addressKey(*place);
}

}  // namespace

int ChargeOptionRules::calcMaxShowOptions(bool singleMode, double height, double insets, bool timeZoneDifferent) {
    if (singleMode) {
        return 1;
    }
    // At a height of 800 with no insets and no time zone strip, 434 is reserved, and 800 - 434 -
    // 92 = 274 is shared out in rows of kRowHeight.
    const double reserved =
        insets + kTopReserve + kInputRow + (timeZoneDifferent ? kTimeZoneStrip : 0) + kPanelReserve + kSecondReserve;
    // Truncated toward zero; a negative count behaves as 0.
    const int count = int((height - reserved - kBottomReserve) / kRowHeight);
    return std::clamp(count, 0, kOptionCount);
}

bool ChargeOptionRules::canShow(ChargePanelAboveOption option, const ChatInputStateData& state, int rowCount) {
    if (rowCount > 1) {
        // With a count of 2 and [desc, shop, time] active, desc and shop show; time stays in the
        // list but has no row.
        const qsizetype index = state.chargeActiveOptions().indexOf(option);
        return index >= 0 && index < rowCount;
    }
    return state.chargeLastActiveOption() == option;
}

ChargeOptionRules::Toggle ChargeOptionRules::toggle(ChargePanelAboveOption option, const ChatInputStateData& state,
                                                    int rowCount) {
    Toggle out;
    const auto& active = state.chargeActiveOptions();
    // Closing leaves `opened` and `last` as Toggle sets them up and drops repeats from the list.
    if (canShow(option, state, rowCount)) {
        for (const ChargePanelAboveOption item : active) {
            if (item != option && !out.active.contains(item)) {
                out.active.append(item);
            }
        }
        return out;
    }
    out.opened = true;
    out.last = option;
    out.active.append(option);
    for (const ChargePanelAboveOption item : active) {
        out.active.append(item);
    }
    // With a count of 3, opening member on [shop, desc, time] gives [member, shop, desc]. An
    // option that was active but past the count is cut at its old place too, so it does not stand
    // twice.
    out.active = out.active.mid(0, std::min<qsizetype>(std::max(rowCount, 0), out.active.size()));
    return out;
}

bool ChargeOptionRules::hasValue(const ChatInputBarController& controller, ChargePanelAboveOption option) {
    const ChatInputStateData& state = controller.state();
    switch (option) {
    case ChargePanelAboveOption::time:
        return state.chargeTimeKind() != ChargeTimeKind::now;
    case ChargePanelAboveOption::desc:
        return !state.chargeDescText().value_or(QString()).isEmpty();
    case ChargePanelAboveOption::member:
        return !state.chargeMembers().isEmpty();
    case ChargePanelAboveOption::cashier:
        return state.chargeCashierId().has_value();
    case ChargePanelAboveOption::image:
        return !controller.imageUploadController().images().isEmpty();
    case ChargePanelAboveOption::shop:
        return !state.chargeShop().value_or(QString()).isEmpty();
    case ChargePanelAboveOption::project:
        return !state.chargeProject().value_or(QString()).isEmpty();
    case ChargePanelAboveOption::location:
        return controller.chargeLocationEnabled();
    case ChargePanelAboveOption::currency:
        return !(controller.chargeCurrency() == controller.defaultCurrecny());
    }
    return false;
}

QString ChargeOptionRules::getItemText(const ChatInputBarController& controller, ChargePanelAboveOption option) {
    const ChatInputStateData& state = controller.state();
    const auto plain = [option](const QVariant& ext = {}) { return ChargePanelOptionView::toText(option, std::nullopt, ext); };
    switch (option) {
    case ChargePanelAboveOption::time:
        return hasValue(controller, option) ? sentenceCase(controller.chargeTimeText()) : plain();
    case ChargePanelAboveOption::desc:
        return plain(int(state.chargeDescText().value_or(QString()).size()));
    case ChargePanelAboveOption::member: {
        const int count = int(state.chargeMembers().size());
        if (count == 1) {
            // The count comes from the state and the names from the controller; a name is shown
            // only if both hold one member, otherwise the count is.
            const QList<FamilyResponseMember> members = controller.getChargeMembers();
            if (members.size() == 1) {
                return members.first().name().value_or(QString());
            }
        }
        return plain(count);
    }
    case ChargePanelAboveOption::cashier:
        if (const auto payer = controller.getChargeCashier()) {
            return payer->name().value_or(QString());
        }
        return ChargePanelOptionView::toText(option, controller.chargeKind());
    case ChargePanelAboveOption::image:
        return plain(int(controller.imageUploadController().images().size()));
    case ChargePanelAboveOption::shop:
        // hasValue reads an unset shop as empty, so the optional is filled when it is
        // dereferenced; project relies on the same.
        return hasValue(controller, option) ? *state.chargeShop() : plain();
    case ChargePanelAboveOption::project:
        return hasValue(controller, option) ? *state.chargeProject() : plain();
    case ChargePanelAboveOption::location: {
        const QString text = controller.chargeLocationEnabled() ? locationText(controller) : QString();
        // The text is empty when the location is off or an edited entry has no place, and the
        // plain text steps in.
        return text.isEmpty() ? plain() : text;
    }
    case ChargePanelAboveOption::currency:
        return hasValue(controller, option) ? ChatCurrencyExtension::toSymbolText(controller.chargeCurrency()) : plain();
    }
    return plain();
}

int ChargeOptionRules::calcTitleWidth(const QList<ChargePanelAboveOption>& shown, const QFont& font) {
    QFont measured = font;
    measured.setPixelSize(kTitleFontSize);
    const QFontMetrics metrics(measured);
    // The width does not fall below kMinTitleWidth, which is also the result for an empty list.
    int widest = kMinTitleWidth;
    for (const ChargePanelAboveOption option : shown) {
        widest = std::max(widest, metrics.horizontalAdvance(ChargePanelAboveOptionExtension::toName(option)));
    }
    return widest;
}

bool ChargeOptionRules::hasLocatingPermission() {
    // Answers from the platform alone, without asking the system: true wherever the program runs
    // neither on the desktop nor on the web.
    return !PlatformUtil::isDesktopOrWeb();
}
